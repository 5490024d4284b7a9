// The pictures of the actions, by their index in the toolbar's image list:
// the desktop's theme icon where the picture is a standard one, else a
// picture drawn here, so that every button shows one on any machine.
#pragma once

#include <QIcon>
#include <QPalette>

// The pictures drawn here are drawn in Palette's text colour.
QIcon ActionPicture(int Index, const QPalette& Palette);
// Picture 23: the desktop's icon for HTML files; null when it has none.
QIcon HtmlFilePicture();
// The program's own icon, for its windows: the desktop theme's icon under
// the application's id (installed with the program in the hicolor theme),
// else the same pictures built into the program.
QIcon ApplicationIcon();
