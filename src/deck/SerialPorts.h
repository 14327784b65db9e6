// The serial devices of this machine, as a person picks one for a deck: no
// widgets, so the listing rules are tested on made-up device trees.
#pragma once

#include <QString>

#include <vector>

struct SerialPortEntry {
    QString strPath;         // what to open: /dev/serial/by-id/..., /dev/ttyUSB0
    QString strDescription;  // the adapter as its maker names it, or empty
    bool bAccessible = true; // the user may read and write it
};

// udev's stable /dev/serial/by-id names first, each with its adapter's
// description, then the /dev/ttyUSB*, /dev/ttyACM* and /dev/ttyS* that exist
// (a ttyS only when the kernel found a UART behind it). A device already
// listed under its by-id name is not listed again. strDevRoot and
// strSysRoot stand for /dev and /sys.
std::vector<SerialPortEntry> ListSerialPorts(const QString& strDevRoot, const QString& strSysRoot);

// ListSerialPorts of this machine: /dev, or the folder $OSTREL_DEV_ROOT
// names (tests present their own devices there), and /sys.
std::vector<SerialPortEntry> ListSerialPorts();

// "FTDI FT232R USB UART A10K1ABC" from "usb-FTDI_FT232R_USB_UART_A10K1ABC-if00-port0".
QString DescriptionOfByIdName(const QString& strName);
