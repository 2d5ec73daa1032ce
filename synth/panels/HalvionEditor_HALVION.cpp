// The synthesizer's editor: its view, the item that shows the forms and the sizes between them.
#include "synth/panels/HalvionEditor_HALVION.h"

#include "gp/Registry_GP.h"
#include "synth/panels/ZGLHybridQuickItem_HALVION.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

#include <QQuickItem>
#include <QUrl>

#include <cmath>

namespace OV::HALVION {

namespace {
// Compiled into the framework.
const char* const rootQml = "qrc:///Halvion/qml/Main.qml";
constexpr int32_t userScope = 0;
constexpr int32_t userThenMachineScope = 2;

HalvionEditor::FormManagerMaker& formManagerMaker() {
    static HalvionEditor::FormManagerMaker maker;
    return maker;
}

} // namespace

void HalvionEditor::setFormManagerMaker(FormManagerMaker maker) {
    formManagerMaker() = std::move(maker);
}

HalvionEditor::HalvionEditor(AB::IInstrument* instrument) : EditorQt(instrument), instrument_(instrument) {
    const FormManagerMaker& maker = formManagerMaker();
    if (maker.create) forms_ = maker.create(*this);
    if (!forms_) forms_ = std::make_unique<ZGL::FormManager>();
    // The item shows the forms at their own size; the view's scale is the root item's.
    manager_.sizeRequestHandler = [](const QSizeF& size) { return size; };
    item_ = new ZGLHybridQuickItem(forms_.get());
    manager_.addItem(item_);
    contentHost().setManager(&manager_);
    if (maker.prepare) maker.prepare(*this, *forms_);
    viewSizePercent_ = storedViewSize(defaultViewSize);
}

int32_t HalvionEditor::storedViewSize(int32_t fallback) {
    uint32_t stored = 0;
    if (!GP::Registry::readUInt(viewSizeValue, uint32_t(fallback), stored, userThenMachineScope))
        return fallback;
    for (const int32_t percent : viewSizes)
        if (uint32_t(percent) == stored) return percent;
    // A value no menu entry gives (an edited or damaged setting) would scale the forms off their pixels.
    return defaultViewSize;
}

void HalvionEditor::storeViewSize(int32_t percent) {
    GP::Registry::writeUInt(viewSizeValue, uint32_t(percent), userScope);
}

HalvionEditor::~HalvionEditor() {
    // The item goes before the view that may hold it and before the forms it shows.
    if (item_ != nullptr) {
        item_->setParentItem(nullptr);
        delete item_;
        item_ = nullptr;
    }
    detachQuickWindow();
    contentHost().setManager(nullptr);
    forms_->clear();
}

void HalvionEditor::setViewSize(int32_t percent) {
    viewSizePercent_ = percent > 0 ? percent : 100;
    const float scale = float(viewSizePercent_) / 100.0f;
    manager_.setScale(scale);
    setViewScale(scale);
    // The forms are drawn at the new size where their pictures are.
    if (item_ != nullptr) item_->updateTextureSize(1.0);
}

void HalvionEditor::applyViewSize(int32_t percent) {
    setViewSize(percent);
    storeViewSize(viewSizePercent_);
    sizeFromForms();
}

void HalvionEditor::sizeFromForms() {
    const ZGL::Size shown = forms_->getShownFormsSize();
    const double scale = double(viewSizePercent_) / 100.0;
    if (item_ != nullptr) item_->setSize(QSizeF(shown.width, shown.height));
    setSize(QSize(int(std::lround(shown.width * scale)), int(std::lround(shown.height * scale))));
}

bool HalvionEditor::open() {
    viewSizePercent_ = storedViewSize(viewSizePercent_);
    return EditorQt::open();
}

void HalvionEditor::openQuickView() {
    setViewSize(viewSizePercent_);
    sizeFromForms();
    openQuickViewWithUrlAndInitialProperties(QUrl(rootQml), {{"editor", QVariant::fromValue<QObject*>(this)}},
                                             {});
    if (item_ != nullptr && rootItem() != nullptr) {
        // The item outlives every view: the root item only shows it.
        item_->setParentItem(rootItem());
        setViewScale(viewScale());
    }
    storeViewSize(viewSizePercent_);
}

void HalvionEditor::close() {
    // The view and its root go through the event loop; the item stays with the editor.
    if (item_ != nullptr) item_->setParentItem(nullptr);
    EditorQt::close();
}

void HalvionEditor::onShown() {
    if (item_ != nullptr) item_->invalidate();
    EditorQt::onShown();
}

} // namespace OV::HALVION
