// What the fiscal tests share: a command sent by hand over the client's wire, its reply read by
// the command's shape, and the result code.
#pragma once

#include <fiscal/fiscal_wire.h>

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace zelmar::testing {

// Sends the command with its arguments (integers and texts) and reads its reply into reply (one
// text per field); returns the result code (0 for command 29, which has none).
inline int SendFiscal(TFiscalWire &wire, int command, const QVariantList &args = {}, QStringList *reply = nullptr)
{
    static const QHash<int, QByteArray> shapes {{9, "L"},  {18, "LIIIIIIIIIIIILLIIIII"}, {19, "LI"}, {26, "L"},
                                                {27, "IIIIII"}, {29, "II"}, {30, "LIL"}};
    wire.WriteInt(command);
    for (const QVariant &a : args) {
        if (a.typeId() == QMetaType::Int)
            wire.WriteInt(a.toInt());
        else
            wire.WriteLine(a.toString());
    }
    QStringList fields;
    for (char kind : shapes.value(command))
        fields << (kind == 'I' ? QString::number(wire.ReadInt()) : wire.ReadLine());
    if (reply)
        *reply = fields;
    return command == 29 ? 0 : wire.ReadInt();
}

} // namespace zelmar::testing
