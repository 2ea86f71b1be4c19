/*
 * Runs two one-shot jobs against the camera library and reports only through signals.
 * slotStartCameraThread counts the attached cameras and emits either signalNoCamera or one list
 * entry per camera. slotGetCameraPar walks the index list given at construction and collects each
 * camera's format names and width-by-height texts. Both maps are members and are never cleared
 * here.
 */
#include "thread/getcamerainfothread.h"

#include <morviksdk.h>

#include <QDebug>

#include <cstring>

namespace {

// The library NUL-terminates its names; the bound keeps a damaged buffer from
// being read past its end.
QString textOf(const char* buffer)
{
    return QString::fromUtf8(buffer, int(qstrnlen(buffer, MORVIK_NAME_SIZE)));
}

} // namespace

GetCameraInfoThread::GetCameraInfoThread(QStringList devIndexList, QObject* parent)
    : QObject(parent), _devIndexList(devIndexList)
{
}

void GetCameraInfoThread::slotStartCameraThread()
{
    long nDevCount = 0;
    Cam_GetDevCount(&nDevCount);
    qWarning().noquote().nospace() << "(线程)拍摄仪设备数量:" << nDevCount;
    if (nDevCount == 0) {
        emit signalNoCamera();
        return;
    }
    char szDevNodeName[MORVIK_NAME_SIZE];
    for (long i = 0; i < nDevCount; ++i) {
        // Cleared before each call so a name the library leaves unwritten reads as empty text
        // instead of the previous camera's name.
        std::memset(szDevNodeName, 0, sizeof szDevNodeName);
        Cam_GetDevName(i, szDevNodeName);
        // The entry per camera is [translated "Capture", device name, "0", index as text], keyed
        // by the same index.
        cameraInfoMap.insert(int(i), QStringList{tr("Capture"), textOf(szDevNodeName), QStringLiteral("0"),
                                                 QString::number(i)});
    }
    emit signalCameraInfo(QVariant::fromValue(cameraInfoMap), QStringLiteral("123"));
}

void GetCameraInfoThread::slotGetCameraPar()
{
    if (_devIndexList.isEmpty()) {
        qWarning().noquote().nospace() << "(线程)获取设备参数,无设备,退出";
        // An empty list ends the job with an empty value and "-1", and signalParOver is not
        // emitted in this case.
        emit signalCameraParInfo(QVariant(), QStringLiteral("-1"));
        return;
    }
    for (const QString& text : _devIndexList) {
        // QString::toLong gives 0 for text that is not a number, so such an entry queries camera
        // 0.
        const long d = text.toLong();
        long nFormatCount = 0;
        long nResolutionCount = 0;
        long nWidth = 0;
        long nHeight = 0;
        char szFormat[MORVIK_NAME_SIZE];
        std::memset(szFormat, 0, sizeof szFormat);

        Cam_GetCameraFormatCount(d, &nFormatCount);
        qWarning().noquote().nospace() << "(线程)设备编号:" << d << ",视频格式数量:" << nFormatCount;
        QStringList formats;
        for (long m = 0; m < nFormatCount; ++m) {
            Cam_GetCameraFormatName(m, szFormat);
            const QString name = textOf(szFormat);
            qWarning().noquote().nospace() << "(线程)设备编号:" << d << ",视频格式:" << name;
            formats << name;
        }
        // Keys continue from the map's size, and the map is never cleared, so each emission
        // carries every camera queried so far: two cameras give keys 0 and 1 (format, resolution)
        // for the first and 2 and 3 for the second.
        cameraParMap.insert(cameraParMap.size(), {{QStringLiteral("format"), formats}});

        Cam_GetCameraResolutionCount(d, 0, &nResolutionCount);
        qWarning().noquote().nospace() << "(线程)设备编号:" << d << ",分辨率数量:" << nResolutionCount;
        QStringList resolutions;
        for (long j = 0; j < nResolutionCount; ++j) {
            Cam_GetCameraResolutionName(j, &nWidth, &nHeight);
            qWarning().noquote().nospace()
                << "(线程)设备编号:" << d << ",分辨率:" << nWidth << "x" << nHeight;
            resolutions << QStringLiteral("%1x%2").arg(nWidth).arg(nHeight);
        }
        cameraParMap.insert(cameraParMap.size(), {{QStringLiteral("resolution"), resolutions}});

        emit signalCameraParInfo(QVariant::fromValue(cameraParMap), QString::number(d));
    }
    emit signalParOver();
}
