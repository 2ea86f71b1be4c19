#pragma once

#include <QObject>

// The toolkit's per-application settings object. The program keeps one alive
// for the whole run; the toolkit stores nothing of its own in it yet.
class LApplicationSettings : public QObject
{
    Q_OBJECT
public:
    explicit LApplicationSettings(QObject* parent = nullptr);
};
