// markwright: the editor. "markwright FILE" opens FILE.
#include <QApplication>
#include <QGuiApplication>
#include <cstdio>

#include "colour/RtfConv.h"
#include "commands/STagDlg.h"
#include "editor/Markwright.h"
#include "editor/Template.h"

int main(int argc, char** argv)
{
    // The colouring registers its formats and "Rich Text Format" first.
    RegisterConversionFormats();

    QApplication Application(argc, argv);
    QApplication::setApplicationName(THtmlForm::ProgramName);
    QApplication::setApplicationVersion(MARKWRIGHT_VERSION);

    QStringList Arguments = QApplication::arguments();
    Arguments.removeFirst();
    THtmlForm Form(Arguments);
    HtmlForm = &Form;
    TTemplateDialog Templates(&Form);
    TemplateDialog = &Templates;
    TSpecialTagDlg SpecialTags(&Form);
    SpecialTagDlg = &SpecialTags;

    Form.show();
    return QApplication::exec();
}
