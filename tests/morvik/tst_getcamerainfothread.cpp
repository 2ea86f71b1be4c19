// GetCameraInfoThread on the camera library's virtual cameras, run as the
// discovery coordinator runs it: a worker without parent on a thread of its
// own, started() to the entry slot, results queued to this thread.

#include "testwait.h"
#include "thread/getcamerainfothread.h"

#include <morviksdk.h>

#include <QThread>
#include <QtTest>

namespace {

using CameraList = QMap<int, QStringList>;
using CameraPar = QMap<int, QMap<QString, QStringList>>;

// The resolutions each virtual camera is expected to report, smallest first.
const QStringList kSizes = {"640x480",   "800x600",   "1024x768",  "1280x720", "1280x960",
                            "1600x1200", "1920x1080", "2048x1536", "2592x1944"};

// Receives the worker's signals in the test's thread, in the order sent.
class Recorder : public QObject
{
    Q_OBJECT

public:
    // events gets one entry per signal, but values and tags get entries only for info and par, so
    // their indexes follow those reports, not events.
    QStringList events;
    QList<QVariant> values;
    QStringList tags;

public slots:
    void noCamera() { events << "none"; }
    void cameraInfo(QVariant value, const QString& tag) { record("info", value, tag); }
    void cameraParInfo(QVariant value, const QString& tag) { record("par", value, tag); }
    void parOver() { events << "over"; }

private:
    void record(const QString& event, const QVariant& value, const QString& tag)
    {
        events << event;
        values << value;
        tags << tag;
    }
};

// Sets the variables the camera library reads for its virtual cameras. MORVIK_VIRTUAL_FAIL is
// emptied so that no failure word is in force.
void useVirtualCameras(const char* setting)
{
    qputenv("MORVIK_VIRTUAL", setting);
    qputenv("MORVIK_VIRTUAL_SCENE", "page");
    qputenv("MORVIK_VIRTUAL_FAIL", "");
}

// One job from start to stop; returns once the job's last signal arrived.
void runJob(const QStringList& indexes, bool cameraList, Recorder& recorder, const QString& lastEvent)
{
    // moveToThread only works on an object without a parent. deleteLater on finished deletes the
    // worker once its thread ends.
    GetCameraInfoThread* worker = new GetCameraInfoThread(indexes);
    QThread* thread = new QThread;
    worker->moveToThread(thread);
    // The started() signal picks the entry slot: the camera-list job, or the per-index format and
    // size job.
    QObject::connect(thread, SIGNAL(started()), worker,
                     cameraList ? SLOT(slotStartCameraThread()) : SLOT(slotGetCameraPar()),
                     Qt::UniqueConnection);
    QObject::connect(thread, SIGNAL(finished()), worker, SLOT(deleteLater()), Qt::UniqueConnection);
    // Queued connections deliver each signal as an event in the test thread, so the recorder is
    // only touched there and in sending order.
    QObject::connect(worker, &GetCameraInfoThread::signalNoCamera, &recorder, &Recorder::noCamera,
                     Qt::QueuedConnection);
    QObject::connect(worker, &GetCameraInfoThread::signalCameraInfo, &recorder, &Recorder::cameraInfo,
                     Qt::QueuedConnection);
    QObject::connect(worker, &GetCameraInfoThread::signalCameraParInfo, &recorder, &Recorder::cameraParInfo,
                     Qt::QueuedConnection);
    QObject::connect(worker, &GetCameraInfoThread::signalParOver, &recorder, &Recorder::parOver,
                     Qt::QueuedConnection);
    thread->start();
    // QTRY_VERIFY_WITH_TIMEOUT processes events while it polls, and that is what delivers the
    // queued signals.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events.contains(lastEvent), PAGINOR_GUARD_MS);
    // quit ends the thread's event loop, and wait blocks until the thread has stopped, so it can
    // be deleted.
    thread->quit();
    thread->wait();
    delete thread;
    // Signals still queued would arrive now; none may.
    QCoreApplication::processEvents();
}

} // namespace

class TestGetCameraInfoThread : public QObject
{
    Q_OBJECT

private slots:
    void cameraList_data();
    void cameraList();
    void noCamera();
    void formatsAndSizes();
    void unknownCameraStillReported();
    void emptyIndexList();
};

void TestGetCameraInfoThread::cameraList_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QStringList>("names");

    // only:N hides real cameras and gives N virtual ones; the second and third carry a numbered
    // name.
    QTest::newRow("one") << QByteArray("only:1") << QStringList{"Virtual Document Camera"};
    QTest::newRow("three") << QByteArray("only:3")
                           << QStringList{"Virtual Document Camera", "Virtual Document Camera (2)",
                                          "Virtual Document Camera (3)"};
}

void TestGetCameraInfoThread::cameraList()
{
    QFETCH(QByteArray, setting);
    QFETCH(QStringList, names);

    useVirtualCameras(setting.constData());
    Recorder recorder;
    runJob({}, true, recorder, "info");
    QCOMPARE(recorder.events, QStringList{"info"});
    QCOMPARE(recorder.tags, QStringList{"123"});
    const CameraList map = recorder.values.first().value<CameraList>();
    QCOMPARE(map.keys().size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(map.value(i), (QStringList{"Capture", names.at(i), "0", QString::number(i)}));
}

void TestGetCameraInfoThread::noCamera()
{
    useVirtualCameras("only:0");
    Recorder recorder;
    runJob({}, true, recorder, "none");
    QCOMPARE(recorder.events, QStringList{"none"});
}

void TestGetCameraInfoThread::formatsAndSizes()
{
    useVirtualCameras("only:3");
    long count = 0;
    // Cam_GetDevCount is expected to return 0, and the count confirms that the library sees three
    // virtual cameras before the job asks for their formats.
    QCOMPARE(Cam_GetDevCount(&count), 0L);
    QCOMPARE(count, 3L);

    Recorder recorder;
    runJob({"0", "1", "2"}, false, recorder, "over");
    QCOMPARE(recorder.events, (QStringList{"par", "par", "par", "over"}));
    QCOMPARE(recorder.tags, (QStringList{"0", "1", "2"}));

    // The map grows with each camera: 2, 4 and 6 entries.
    for (int report = 0; report < 3; ++report) {
        const CameraPar map = recorder.values.at(report).value<CameraPar>();
        // Camera c's formats are under key 2c and its sizes under 2c + 1, so report 1, for
        // example, holds keys 0 to 3.
        QCOMPARE(map.keys(), (QList<int>{0, 1, 2, 3, 4, 5}).mid(0, 2 * (report + 1)));
        for (int camera = 0; camera <= report; ++camera) {
            QCOMPARE(map.value(2 * camera), (QMap<QString, QStringList>{{"format", {"MJPG", "YUYV"}}}));
            QCOMPARE(map.value(2 * camera + 1), (QMap<QString, QStringList>{{"resolution", kSizes}}));
        }
    }
}

void TestGetCameraInfoThread::unknownCameraStillReported()
{
    useVirtualCameras("only:1");
    long count = 0;
    QCOMPARE(Cam_GetDevCount(&count), 0L);

    Recorder recorder;
    // Index 4 has no camera behind it while only one exists, yet it is still reported, with empty
    // format and resolution lists under keys 2 and 3.
    runJob({"0", "4"}, false, recorder, "over");
    QCOMPARE(recorder.events, (QStringList{"par", "par", "over"}));
    QCOMPARE(recorder.tags, (QStringList{"0", "4"}));
    const CameraPar map = recorder.values.last().value<CameraPar>();
    QCOMPARE(map.size(), 4);
    QCOMPARE(map.value(2), (QMap<QString, QStringList>{{"format", {}}}));
    QCOMPARE(map.value(3), (QMap<QString, QStringList>{{"resolution", {}}}));
}

void TestGetCameraInfoThread::emptyIndexList()
{
    // No variables are set here, so those left by the previous test stay in force.
    Recorder recorder;
    // With no indexes the job sends a single par report, tagged -1 with an invalid value, and no
    // over, so the wait is on par.
    runJob({}, false, recorder, "par");
    QCOMPARE(recorder.events, QStringList{"par"});
    QCOMPARE(recorder.tags, QStringList{"-1"});
    QVERIFY(!recorder.values.first().isValid());
}

// QTEST_GUILESS_MAIN builds a QCoreApplication; the worker and the recorder need an event loop but
// no widgets.
QTEST_GUILESS_MAIN(TestGetCameraInfoThread)
#include "tst_getcamerainfothread.moc"
