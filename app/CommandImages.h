#pragma once
// The window's command images, drawn by the program as vector figures, so
// they are sharp at any size and device pixel ratio.
#include <QIcon>

// Indices of the window's image list.
enum TCommandImage {
    ciCut,
    ciCopy,
    ciPaste,
    ciDelete,
    ciNew,
    ciOpen,
    ciSave,
    ciPrint,
    ciPrintPreview,
    ciShapeColor,
    ciLineColor,
    ciPicture,
    ciBringToFront,
    ciSendToBack,
    ciFont,
    ciGradient,
    ciShadow,
    ciUndo,
    ciRedo,
    CommandImageCount
};

QIcon CommandImage(TCommandImage index);
