// The attribute editing form (form 6000): the current sound's category (switches 16 "Instrument" and 17
// "Effect"), its taxonomy lists Bankname (49), Type (46), SubType (45) and Mode (47), and its texts Author
// (18), Bankname (21), Comment (24) and Vendor (43, captioned "Company"). Edits go into the current sound's
// metadata through the preset master and reach the file and the database when the sound is saved. The
// fields the process-wide attribute field mask leaves out are hidden. The form tells its container of a
// click on control 37 (event 11405) and of edits (event 11406, at the timer tick). Main thread.
#pragma once

#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV::ZGL {
class SwitchControl;
class TextEditControl;
} // namespace OV::ZGL

namespace OV::SND {

class DBPresetMaster;
class EditAttributesListControl;

// What both attribute forms share: the instrument's preset master (not owned).
class AttributesBase {
public:
    virtual ~AttributesBase() = default;
    virtual void setPresetMaster(DBPresetMaster* master) { presetMaster = master; }
    DBPresetMaster* getPresetMaster() const { return presetMaster; }
    // The current sound's device category from its "DeviceType" list: the first "Instrument" gives 1, the
    // first "Effect" 2; no sound, no list or neither value gives 1.
    int32_t category() const;

protected:
    DBPresetMaster* presetMaster = nullptr;
};

// The SubType lists' filter: the chosen Types and whether no choice stands for every Type (1, the
// search form) or for none (0, the editing form).
struct SubTypeFilterSource {
    std::function<void(std::vector<std::string>&)> valueGetter;
    int32_t mode = 0;
};

// Sets to 0 the count of every SubType that belongs to none of the chosen Types of the category (or,
// with mode 1 and no choice, to no Type of the category at all).
bool filterSubTypesByType(const SubTypeFilterSource& source, int32_t category,
                          std::map<std::string, int32_t>& counts);
// A SubType list's filter over the source (which outlives the list's use of it).
std::function<bool(int32_t, std::map<std::string, int32_t>&)>
subTypeFilterOf(const SubTypeFilterSource* source);

class AttributesForm : public ZGL::Form, public ZGL::ControlListener, public AttributesBase {
public:
    static constexpr int32_t formId = 6000;
    static constexpr int32_t effectSwitchId = 17;
    static constexpr int32_t instrumentSwitchId = 16;
    static constexpr int32_t clearSwitchId = 5;
    static constexpr int32_t closeSwitchId = 37;
    static constexpr int32_t hiddenFieldId = 51;
    static constexpr int32_t banknameListId = 49;
    static constexpr int32_t typeListId = 46;
    static constexpr int32_t subTypeListId = 45;
    static constexpr int32_t modeListId = 47;
    static constexpr int32_t authorFieldId = 18;
    static constexpr int32_t banknameFieldId = 21;
    static constexpr int32_t commentFieldId = 24;
    static constexpr int32_t vendorFieldId = 43;
    // Events to the container.
    static constexpr uint32_t closeClickedEvent = 11405;
    static constexpr uint32_t editedEvent = 11406;
    // The caption and the field control of each bit of the attribute field mask.
    static constexpr std::array<std::array<int32_t, 2>, 12> fieldPairs{{{20, 18},
                                                                        {44, 43},
                                                                        {22, 21},
                                                                        {23, 2},
                                                                        {42, 41},
                                                                        {33, 24},
                                                                        {25, 40},
                                                                        {31, 30},
                                                                        {39, 38},
                                                                        {28, 29},
                                                                        {35, 34},
                                                                        {27, 26}}};

    AttributesForm();
    ~AttributesForm() override;

    // The set-up once the form opens from the closed state; a missing or mistyped control is fatal.
    void open() override;
    // Stores the master and hands it to the four lists.
    void setPresetMaster(DBPresetMaster* master) override;
    // Re-reads the current sound: category switches, the four lists with reload, the text fields.
    void refresh();
    void refreshLists(bool reload);
    // The current sound's "DeviceType": ["Instrument"] for 1, ["Effect"] for 2, empty otherwise.
    void setDeviceType(int32_t kind);
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // After the base: at the timer tick a text being typed is stored when it differs, then a pending
    // edit is reported with 11406.
    bool handleEvent(uint32_t id, UIA::EventData* data, int64_t extra) override;
    // The first successful paint marks the form for redrawing and refreshes it once.
    bool paint(UIA::Picture& picture, const GP::Region& region) override;

    // Bankname, Type, SubType, Mode (the refresh order); null until the form opened.
    std::array<EditAttributesListControl*, 4> lists{};
    // Author, Bankname, Comment, Vendor, and their columns.
    std::array<ZGL::TextEditControl*, 4> fields{};
    static constexpr std::array<const char*, 4> fieldColumns{"Author", "Bankname", "Comment", "Vendor"};
    bool isModified() const { return modified; }

private:
    void setUpLists();
    void sendToContainer(uint32_t eventId);
    void storeText(const std::string& column, const std::string& text);

    ZGL::SwitchControl* effectSwitch = nullptr;
    ZGL::SwitchControl* instrumentSwitch = nullptr;
    ZGL::SwitchControl* clearSwitch = nullptr;
    std::unique_ptr<SubTypeFilterSource> subTypeFilter;
    bool firstRefreshDone = false;
    bool modified = false;
    bool setUp = false;
};

} // namespace OV::SND
