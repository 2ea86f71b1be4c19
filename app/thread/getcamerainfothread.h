#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// The background worker that asks the camera library which document cameras
// are attached (slotStartCameraThread) and which video formats and frame sizes
// the cameras of its index list offer (slotGetCameraPar). It lives on a thread
// of its own for one job and reports only through its signals.
class GetCameraInfoThread : public QObject
{
    Q_OBJECT

public:
    // devIndexList: the camera indexes (decimal texts) to query; empty for the camera list.
    explicit GetCameraInfoThread(QStringList devIndexList, QObject* parent = nullptr);

signals:
    void signalNoCamera();
    // The camera list (QMap<int, QStringList>) with the tag "123".
    void signalCameraInfo(QVariant qv, const QString& str);
    // The format and frame-size entries (QMap<int, QMap<QString, QStringList> >)
    // with the index of the camera just queried, or an empty value and "-1".
    void signalCameraParInfo(QVariant qv, const QString& str);
    void signalParOver();

public slots:
    void slotStartCameraThread();
    void slotGetCameraPar();

private:
    QMap<int, QStringList> cameraInfoMap;
    QMap<int, QMap<QString, QStringList>> cameraParMap;
    QStringList _devIndexList;
};
