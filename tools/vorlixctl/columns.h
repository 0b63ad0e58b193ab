#ifndef VORLIXCTL_COLUMNS_H
#define VORLIXCTL_COLUMNS_H

#include "cli.h"

#include <Vorlix/Device>

#include <QJsonValue>
#include <QList>
#include <QString>

// Named values of a device, for list -o and details -p: the general fields (udi, name,
// vendor, ...), interface properties by bare name (size: the first interface of the device,
// in enumeration order, that has one) or qualified (StorageVolume.size), and mountPoint:
// StorageAccess.filePath while the storage is mounted, empty otherwise; fsSize, fsAvail and
// fsUse%: the mounted file system's size, available bytes and use, as lsblk's FSSIZE,
// FSAVAIL and FSUSE%.

namespace Vorlixctl
{
struct Column
{
    QString name; ///< as given on the command line
    QString field; ///< a general field; empty for a property
    Vorlix::DeviceInterface::Type type = Vorlix::DeviceInterface::Unknown; ///< Unknown: any
    QString property;
    bool mountPoint = false; ///< filePath, shown only while the storage is accessible
    enum Space { NoSpace, FsSize, FsAvail, FsUse } space = NoSpace; ///< a free-space column
};

/// Reads a column name; false with @p error (and the closest name) for an unknown one.
bool parseColumn(const QString &name, Column &column, QString &error);
/// Every general field, then every interface property name once, in interface order.
QList<Column> allColumns();
/// The general field names and bare property names, for help and completion.
QStringList columnNames();

/// Whether @p device has a value for @p column (it offers the interface).
bool hasValue(Vorlix::Device &device, const Column &column);
QString cellText(Vorlix::Device &device, const Column &column, const Style &style);
QJsonValue cellJson(Vorlix::Device &device, const Column &column);
/// Whether the column holds quantities, which are aligned to the right.
bool isNumeric(const Column &column);
}

#endif
