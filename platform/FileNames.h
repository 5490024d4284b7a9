// The checks a file name passes before the editor takes it as a document's.
#pragma once

#include <QString>

// Why FileName cannot be read as a document ("" when it can, or when it does
// not exist): a folder, a named pipe, a device or a socket would hang the
// read or never end it.
QString NotADocumentReason(const QString& FileName);

// A file name from the command line, as the absolute name the document keeps
// (so that Save writes over the file that was opened, whatever the working
// folder is later). False, with the reason in Problem, for a name that the
// program could not give back to the system byte for byte, or a relative
// name when the working folder is gone.
bool DocumentNameOfArgument(const char* Argument, QString& Name, QString& Problem);
