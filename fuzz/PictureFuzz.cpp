// libFuzzer entry for the pictures a diagram file stores (see FuzzPicture.h).
#include <QGuiApplication>

#include "fuzz/FuzzPicture.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Metafiles with text draw through fonts, which want the application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzPictureData(data, size);
    return 0;
}
