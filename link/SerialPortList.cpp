// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/SerialPortList.h"

#include "link/SerialPortHandle.h"

#include <QDir>
#include <QFileInfo>

#include <libudev.h>
#include <memory>

namespace {

// Asks udev for the tty devices present now, drops those that are no usable port, and describes
// each of the rest in a SerialPortInfo. AvailableSerialPorts builds its list afresh on every call
// and keeps nothing between calls; DeviceWithSerialNumber searches such a fresh list. Each udev
// object obtained with a reference of its own sits in a UdevPointer, so the early returns and the
// loop's continues release it too.
struct UdevRelease {
    void operator()(udev* p) const { udev_unref(p); }
    void operator()(udev_enumerate* p) const { udev_enumerate_unref(p); }
    void operator()(udev_device* p) const { udev_device_unref(p); }
};
template <typename T> using UdevPointer = std::unique_ptr<T, UdevRelease>;

// Null, udev's answer for a value it does not have, becomes an empty string, which described()
// takes as its cue to try the USB attribute.
QString text(const char* value)
{
    return value ? QString::fromUtf8(value).simplified() : QString();
}

// udev's property where its database has it, else the USB device's own word.
QString described(udev_device* port, const char* property, udev_device* usb, const char* attribute)
{
    // udev's database writes "_" for a space, so "USB_Serial" reads "USB Serial" here.
    QString value = text(udev_device_get_property_value(port, property)).replace(QLatin1Char('_'), QLatin1Char(' '));
    if (value.isEmpty() && usb)
        value = text(udev_device_get_sysattr_value(usb, attribute));
    return value;
}

// The names in /dev/serial that lead to device.
QStringList serialLinks(const QString& device)
{
    QStringList links;
    for (const QString& folder : { QStringLiteral("/dev/serial/by-id"), QStringLiteral("/dev/serial/by-path") }) {
        // QDir::System is needed because these links lead to device nodes, which QDir::Files alone
        // leaves out. A folder that does not exist gives no entries.
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            if (entry.isSymLink() && entry.canonicalFilePath() == device)
                links.append(entry.absoluteFilePath());
        }
    }
    return links;
}

} // namespace

QList<SerialPortInfo> AvailableSerialPorts()
{
    QList<SerialPortInfo> ports;
    const UdevPointer<udev> context(udev_new());
    if (!context)
        return ports;
    const UdevPointer<udev_enumerate> enumeration(udev_enumerate_new(context.get()));
    if (!enumeration)
        return ports;
    udev_enumerate_add_match_subsystem(enumeration.get(), "tty");
    // Only the names serial ports go by (any one of them): udev then leaves
    // the dozens of virtual terminals alone, which would take it tens of ms.
    for (const char* name : { "ttyUSB*", "ttyACM*", "rfcomm*", "ttyAMA*", "ttyO*", "ttymxc*", "ttyGS*", "ttyTHS*",
             "ttySAC*", "ttyXRUSB*", "ttyCH*", "ttyMI*", "ttyHS*", "ttyMSM*" })
        udev_enumerate_add_match_sysname(enumeration.get(), name);
    udev_enumerate_scan_devices(enumeration.get());
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get()))
    {
        const UdevPointer<udev_device> port(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        // A device unplugged between the scan and this lookup gives null and is skipped.
        if (!port)
            continue;
        const QString device = text(udev_device_get_devnode(port.get()));
        const QString name = text(udev_device_get_sysname(port.get()));
        // Virtual terminals have no device behind them; Bluetooth ports are
        // the exception that matters.
        if (device.isEmpty() || (!udev_device_get_parent(port.get()) && !name.startsWith(QStringLiteral("rfcomm"))))
            continue;
        if (IsConsolePort(device))
            continue;
        // Borrowed from port, which owns its parents: it must not be unreferenced and lasts only
        // as long as port. Null for a port that is not on USB.
        udev_device* usb = udev_device_get_parent_with_subsystem_devtype(port.get(), "usb", "usb_device");
        SerialPortInfo info;
        info.device = device;
        info.manufacturer = described(port.get(), "ID_VENDOR", usb, "manufacturer");
        info.product = described(port.get(), "ID_MODEL", usb, "product");
        info.serialNumber = described(port.get(), "ID_SERIAL_SHORT", usb, "serial");
        info.links = serialLinks(device);
        ports.append(info);
    }
    return ports;
}

QString DeviceWithSerialNumber(const QString& serialNumber)
{
    // Ports without a known serial number carry an empty one, so an empty request would match the
    // first of them.
    if (serialNumber.isEmpty())
        return {};
    for (const SerialPortInfo& port : AvailableSerialPorts()) {
        // The first match wins. A link is preferred because ttyUSB0 may become ttyUSB1 after
        // replugging; serialLinks() looks in by-id first, so such a name comes before a by-path
        // one.
        if (port.serialNumber == serialNumber)
            return port.links.isEmpty() ? port.device : port.links.first();
    }
    return {};
}
