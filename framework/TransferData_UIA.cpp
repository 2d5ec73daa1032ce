// Transfer data over Qt's MIME data. Main thread.
#include "framework/TransferData_UIA.h"

#include "framework/ClipBoardFormat_UIA.h"
#include "gp/FilePath_GP.h"

#include <QMimeData>
#include <QUrl>

namespace OV::UIA {

namespace {
void copyFormats(const QMimeData& from, QMimeData& to) {
    for (const QString& name : from.formats())
        to.setData(name, from.data(name));
}
} // namespace

TransferData::TransferData(const QMimeData* data) {
    // Left null, the data makes hasFormat and getData answer false.
    if (data == nullptr) return;
    mimeData_ = new QMimeData;
    copyFormats(*data, *mimeData_);
}

TransferData::~TransferData() {
    // The guarded pointer is null when the data was deleted elsewhere, and deleting null does
    // nothing.
    delete mimeData_.data();
}

std::unique_ptr<TransferData> TransferData::fromFormat(const ClipBoardFormat& format) {
    auto transfer = std::make_unique<TransferData>();
    // Without Qt input there is no transport: the transfer carries nothing, which no target accepts.
    if (!isQtInputActive()) return transfer;
    transfer->mimeData_ = new QMimeData;
    fillMimeData(transfer->mimeData_, format);
    return transfer;
}

bool TransferData::hasFormat(const ClipBoardFormatHandle& handle) const {
    if (mimeData_.isNull()) return false;
    return mimeData_->formats().contains(handle.name(), Qt::CaseSensitive);
}

bool TransferData::getData(ClipBoardFormat& format) const {
    // The test also covers a transfer without data, so the format below is handed an existing
    // object.
    if (!hasFormat(format.handle())) return false;
    format.fromMimeData(mimeData_);
    return true;
}

void fillMimeData(QMimeData* data, const ClipBoardFormat& format) {
    if (data == nullptr) return;
    const bool qt = isQtInputActive();
    const ClipBoardFormatHandle& handle = format.handle();
    // The handle chooses the kind of data; the cast then guards against a format of another class
    // under the same handle, for which nothing is written.
    if (handle.equals(DETAIL::textFormatHandle(qt))) {
        if (const auto* text = dynamic_cast<const TextClipBoardFormat*>(&format))
            data->setText(QString::fromStdU16String(text->units()));
    }
    // Local paths travel as file URLs in one list; setUrls replaces what was there, so the list is
    // filled first.
    if (handle.equals(DETAIL::fileListFormatHandle(qt))) {
        if (const auto* list = dynamic_cast<const FileListClipBoardFormat*>(&format)) {
            QList<QUrl> urls;
            for (const auto& path : list->paths())
                urls.append(QUrl::fromLocalFile(QString::fromStdString(GP::fromPathString(path))));
            data->setUrls(urls);
        }
    }
    if (handle.equals(DETAIL::internalFormatHandle(qt))) {
        // The format builds MIME data of its own; the entry under the handle's name is copied out
        // and the rest goes with the temporary object.
        std::unique_ptr<QMimeData> own(format.toMimeData());
        data->setData(handle.name(), own->data(handle.name()));
    }
}

} // namespace OV::UIA
