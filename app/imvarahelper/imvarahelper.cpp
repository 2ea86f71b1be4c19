#include "imvarahelper/imvarahelper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibrary>

int ImvaraHelper::loadImage()
{
    return loadImageFrom(QCoreApplication::applicationDirPath());
}

int ImvaraHelper::loadImageFrom(const QString& directory)
{
    clear();
    // The library stays loaded for the rest of the process: the QLibrary
    // object is dropped without unload(), so the pointers remain valid.
    QLibrary library(directory + "/libImvara.so");
    if (!library.load()) {
        qDebug("*******************************Load Imvara fail\n");
        qDebug("*******************************errorString %s\n", qPrintable(library.errorString()));
        return -1;
    }
    qDebug("*******************************Load Imvara success\n");

    // Each pointer takes the entry point of its own name; QLibrary hands out
    // the generic function pointer type, which converts to any other.
#define IMVARA_BIND(name)                                                                                    \
    do {                                                                                                     \
        name = reinterpret_cast<f##name>(library.resolve(#name));                                            \
        if (!name)                                                                                           \
            qWarning("the image library has no entry point %s", #name);                                      \
    } while (false)

    IMVARA_BIND(mcvInit);
    IMVARA_BIND(mcvCreateImageFromArray);
    IMVARA_BIND(mcvLoadImage);
    IMVARA_BIND(mcvSaveImage);
    IMVARA_BIND(mcvGetImageData);
    IMVARA_BIND(mcvReleaseImage);
    IMVARA_BIND(mcvReleaseImage1);
    IMVARA_BIND(mcvClone);
    IMVARA_BIND(mcvGrayStyle);
    IMVARA_BIND(mcvDetectRect);
    IMVARA_BIND(mcvDetectRectMulti);
    IMVARA_BIND(mcvCutR);
    IMVARA_BIND(mcvFillBorder);
    IMVARA_BIND(mcvBrightBalance);
    IMVARA_BIND(mcvRemoveNoise);
    IMVARA_BIND(mcvNoise);
    IMVARA_BIND(mcvBackGroundSmooth);
    IMVARA_BIND(mcvEnhancement3In1);
    IMVARA_BIND(mcvInverse);
    IMVARA_BIND(mcvColorDropout);
    IMVARA_BIND(mcvColorBlance);
    IMVARA_BIND(mcvAdaptiveThreshold);
    IMVARA_BIND(mcvHalftone);
    IMVARA_BIND(mcvWaterMark2);
#undef IMVARA_BIND

    qDebug("*******************************Load Imvara success 1111\n");
    return 0;
}

void ImvaraHelper::clear()
{
    *this = ImvaraHelper();
}
