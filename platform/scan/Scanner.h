#pragma once
// Scanners and cameras through SANE: the devices there are, their options, and one page
// acquired into a QImage. Only one device is open at a time; the device list is read anew on
// each devices() call while none is open, so a scanner plugged in later shows up.

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

namespace scan {

class ScanError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    QString text() const { return QString::fromUtf8(what()); }
};

struct Device
{
    QString name; // what open() takes ("test:0")
    QString vendor;
    QString model;
    QString type;
    // "vendor model (name)", as the list shows it.
    QString label() const;
};

// The devices SANE finds now (empty when SANE itself cannot start).
QList<Device> devices();

struct Option
{
    enum class Type { Bool, Int, Fixed, String, Button, Group };
    int index = 0;
    QString name;
    QString title;
    QString description;
    Type type = Type::Int;
    bool settable = false;
    bool active = true;
    QVariant value; // bool, int, double or QString
    QStringList choices; // string or number lists
    bool hasRange = false;
    double minimum = 0;
    double maximum = 0;
    double step = 0;
};

class Session
{
public:
    // Opens the device; throws ScanError.
    explicit Session(const QString &deviceName);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    QString deviceName() const { return m_name; }
    QList<Option> options() const;
    // Sets an option by name; false when the device has no such settable option or refused
    // the value.
    bool setOption(const QString &name, const QVariant &value);
    // Percent done (0-100, -1 when unknown); returning false cancels with ScanError.
    using Progress = std::function<bool(int percent)>;
    // Acquires one page; throws ScanError.
    QImage acquire(const Progress &progress = {});

private:
    void *m_handle = nullptr;
    QString m_name;
};

// The image without its white (or near white) border; the image as it is when it is all white.
QImage cropWhiteBorder(const QImage &image, int threshold = 230);

} // namespace scan
