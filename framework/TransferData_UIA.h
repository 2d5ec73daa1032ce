// The data of one clipboard or drag transfer as the receiving side sees it: a guarded copy of Qt's MIME
// data that the transfer owns. The native data objects of other window systems have no counterpart
// here. Main thread.
#pragma once

#include <QMimeData>
#include <QPointer>

#include <memory>

namespace OV::UIA {

class ClipBoardFormat;
class ClipBoardFormatHandle;

class TransferData {
public:
    TransferData() = default;
    // Copies every format of the given data (a drag event's own object is never kept); null gives a
    // transfer that carries nothing.
    explicit TransferData(const QMimeData* data);
    ~TransferData();
    TransferData(const TransferData&) = delete;
    TransferData& operator=(const TransferData&) = delete;

    // The outgoing data of a clipboard write or a drag.
    static std::unique_ptr<TransferData> fromFormat(const ClipBoardFormat& format);

    // Case-sensitive match of the handle's name in the data's formats.
    bool hasFormat(const ClipBoardFormatHandle& handle) const;
    // Fills the format when the data carries it.
    bool getData(ClipBoardFormat& format) const;

    // Null once the data is gone.
    QMimeData* mimeData() const { return mimeData_.data(); }

private:
    QPointer<QMimeData> mimeData_;
};

// Writes a format into existing MIME data, recognised by its handle among the current side's handles;
// a format that matches none writes nothing.
void fillMimeData(QMimeData* data, const ClipBoardFormat& format);

} // namespace OV::UIA
