#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// The scan page's view of one device's parameter file: the offered values of
// group "base" and the choices of group "imgset". Every call reads or writes
// the file anew, so the file stays the one state a scan or capture reads.
class ScanParameterFile
{
public:
    explicit ScanParameterFile(const QString& path);

    QString path() const { return m_path; }
    bool exists() const;
    bool hasImgset() const;

    QString imgset(const QString& key) const;
    // The choice parsed as a decimal integer; empty or malformed is 0.
    int imgsetInt(const QString& key) const;
    void writeImgset(const QString& key, const QString& value) const;

    // The option names of group "base" in the file's order.
    QStringList baseKeys() const;
    // The values of an option, split at ";" with the empty parts dropped.
    QStringList baseValues(const QString& key) const;
    // The values as a row of the column lists them: a scanner's first value
    // is its type code and is dropped.
    QStringList choiceValues(const QString& key, bool isScanner) const;

    static int toInt(const QString& text);
    // "width x height"; 640 x 480 when the text holds no "x".
    static QSize parseResolution(const QString& text);
    // The six output formats the column offers, in its order.
    static const QStringList& imageFormats();
    // The stored "imgFormat" as the capture and the column use it: one of the
    // six formats in lower case, "jpg" for anything else, so a hand-edited
    // value can never reach into the output path.
    static QString outputFormat(const QString& stored);

private:
    QString m_path;
};
