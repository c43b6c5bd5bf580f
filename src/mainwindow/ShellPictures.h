#pragma once

// The main window's own pictures, drawn here: the gradients behind the
// status and the links, the small arrows that open the status and style
// menus, the links' icons and the program's logo.

#include <QImage>
#include <QPixmap>
#include <QSize>

QPixmap TitleGradient(const QSize& oSize);
QPixmap ControlsGradient(const QSize& oSize);
QPixmap MenuArrow();
enum class LinkIcon { FindMore, RunAll, CreateNew };
QPixmap LinkPicture(LinkIcon icon);
QImage ProgramLogo();
