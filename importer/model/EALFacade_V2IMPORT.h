// The facade over the importer's object graph: handles that name one object each (engine, slot,
// module, mixer, channel, internal effect, buses) and offer the compound edits start-up and the
// conversion of older documents need. A handle owns nothing; releasing it only forgets the object,
// which lives on in the graph. Owner thread only.
#pragma once

#include "abFramework/Thread_AB.h"
#include "importer/framework/ParameterValue_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/InternalFXModule_V2IMPORT.h"
#include "importer/model/MixerChannel_V2IMPORT.h"
#include "importer/model/MixerModule_V2IMPORT.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace OV::V2IMPORT::VESK1 {
class ImportAudioBus;
class ImportChannelBaseMidi;
class ImportControllerAssignment;
class ImportControllerPage;
class ImportPageContainer;
class ImportSoundMixer;
struct Vesk1ConversionContext;
} // namespace OV::V2IMPORT::VESK1

namespace OV::V2IMPORT::DESC {
class ControllerAssignment;
class ControllerPage;
class MIDI_PlayerModule;
} // namespace OV::V2IMPORT::DESC

namespace OV::V2IMPORT::EAL {

// Holds the object pointer; the one operation of the handle's table is its destructor.
template <class X, class D> class InterfaceBase {
public:
    using Object = D;

    InterfaceBase() = default;
    explicit InterfaceBase(D* object) : object_(object) {}
    InterfaceBase(const InterfaceBase&) = default;
    InterfaceBase& operator=(const InterfaceBase&) = default;
    // Forgets the object; the object lives on in the graph.
    virtual ~InterfaceBase() { object_ = nullptr; }

    D* object() const { return object_; }
    void setObject(D* object) { object_ = object; }
    explicit operator bool() const { return object_ != nullptr; }

protected:
    D* object_ = nullptr;
};

// Properties of the named object by id; a missing property or one of another type is left alone.
template <class X, class D> class PropertyInterface {
public:
    template <class T> bool setProperty(std::uint32_t id, T value, AB::eThread mode) const {
        auto* property = findTyped<DESC::Property<T>>(id);
        if (property) property->setValue(value, mode);
        return property != nullptr;
    }
    template <class T> T propertyValue(std::uint32_t id, T fallback) const {
        auto* property = findTyped<DESC::Property<T>>(id);
        return property ? property->getValue() : fallback;
    }

private:
    template <class P> P* findTyped(std::uint32_t id) const {
        D* object = static_cast<const X*>(this)->object();
        return object ? dynamic_cast<P*>(static_cast<DESC::PropertyOwner*>(object)->findProperty(id))
                      : nullptr;
    }
};

// Parameters of the named object by id.
template <class X, class D> class DefaultInterfaceBase {
public:
    template <class T> bool setParameter(std::uint32_t id, T value, AB::eThread mode) const {
        D* object = static_cast<const X*>(this)->object();
        auto* parameter = object ? dynamic_cast<DESC::Parameter<T>*>(object->findParameter(id)) : nullptr;
        if (parameter) parameter->setValue(value, mode);
        return parameter != nullptr;
    }
    DESC::ParameterBase* parameter(std::uint32_t id) const {
        D* object = static_cast<const X*>(this)->object();
        return object ? object->findParameter(id) : nullptr;
    }
};

// Forgets the object; the object stays in the graph.
template <class H> void releaseHandle(H& handle) {
    handle.setObject(nullptr);
}

// A handle on any variable: its table answers the object pointer first, then destroys.
class VariableInterfaceImpl {
public:
    virtual DESC::VariableBase* variableObject() const = 0;
    virtual ~VariableInterfaceImpl() = default;
};

class Variable : public VariableInterfaceImpl, public InterfaceBase<Variable, DESC::VariableBase> {
public:
    using InterfaceBase::InterfaceBase;
    DESC::VariableBase* variableObject() const override { return object_; }
};

// A typed variable handle: its one operation answers the object pointer. Writing through it is the
// variable's set with a notify mode; an empty handle writes nothing.
template <class T, class B> class _Variable {
public:
    using Object = DESC::Variable<T, B>;

    _Variable() = default;
    explicit _Variable(Object* object) : object_(object) {}
    virtual Object* object() const { return object_; }
    void setObject(Object* object) { object_ = object; }
    explicit operator bool() const { return object_ != nullptr; }

    bool set(T value, AB::eThread mode) const {
        if (object_) object_->setValue(value, mode);
        return object_ != nullptr;
    }
    T value(T fallback) const { return object_ ? static_cast<T>(object_->getValue()) : fallback; }

protected:
    Object* object_ = nullptr;
};

// Pointed at the parameter with the id that the owner's lookup finds; empty when it finds none of
// type T.
template <class T> class _Parameter : public _Variable<T, DESC::ParameterBase> {
public:
    using _Variable<T, DESC::ParameterBase>::_Variable;
    bool find(const DESC::ParameterOwner& owner, std::uint32_t id) {
        this->object_ = dynamic_cast<typename _Parameter::Object*>(owner.findParameter(id));
        return this->object_ != nullptr;
    }
};

// Pointed at the property with the id in the owner's map.
template <class T> class _Property : public _Variable<T, DESC::PropertyBase> {
public:
    using _Variable<T, DESC::PropertyBase>::_Variable;
    bool find(const DESC::PropertyOwner& owner, std::uint32_t id) {
        this->object_ = dynamic_cast<typename _Property::Object*>(owner.findProperty(id));
        return this->object_ != nullptr;
    }
};

template <class E> class PropertyEnum : public _Property<E> {
public:
    using _Property<E>::_Property;
};

class Engine : public PropertyInterface<Engine, DESC::Engine>, public InterfaceBase<Engine, DESC::Engine> {
public:
    using InterfaceBase::InterfaceBase;
};

class Slot : public DefaultInterfaceBase<Slot, DESC::SlotBase>,
             public PropertyInterface<Slot, DESC::SlotBase>,
             public InterfaceBase<Slot, DESC::SlotBase> {
public:
    using InterfaceBase::InterfaceBase;
    // The position of the slot's channel among the mixer's channels; -1 outside a channel.
    std::int32_t channelNumber() const;
    // The slot's module when it has the type, else a new one in its place; null when the factory
    // cannot make it.
    DESC::Module* createModule(std::int32_t typeId) const;
};

class Mixer;

class Module : public DefaultInterfaceBase<Module, DESC::Module>,
               public PropertyInterface<Module, DESC::Module>,
               public InterfaceBase<Module, DESC::Module> {
public:
    using InterfaceBase::InterfaceBase;
    // A body slot holding a new module of the type (0: empty) after the last body slot of the
    // module's structure; false without a structure or a tail slot after the head.
    bool appendSlot(std::int32_t typeId, Slot& slot) const;
    // The slot after the last one holding a module (appended when there is none), selected in the
    // mixer; false when none was found or made.
    bool nextFreeSlot(Slot& slot) const;
    // Among the first limit body slots, the first module with the object code.
    bool findModuleByObjectCode(std::size_t limit, Module& module, std::uint32_t objectCode) const;
    // The mixer that holds the module's channel; null in the engine's main structure.
    DESC::MixerModule* mixer() const;
    // One more audio output (or input, to balance them) with a channel for it, inside one edit of
    // the mixer; false when the module takes no pin.
    bool addExtraOutput() const;
    // The parameter id an older document's parameter index c names on this module: an internal
    // effect's id at position c of its list (false past it), c itself for an external plug-in and
    // for any other module; false for another module of the plug-in group.
    bool mapParameterIndex(std::uint32_t c, std::uint32_t& id) const;
    // The parameter a first-version destination names: kind b, channel key a (through the
    // conversion's channel map) and index c; null when the kind, channel, module or parameter is
    // missing. Defined with the first-version conversion.
    DESC::VariableBase* findVesk1Target(std::uint32_t b, std::uint32_t a, std::uint32_t c,
                                        const VESK1::Vesk1ConversionContext& context) const;
    // First-version pages onto the module's user pages (container 0): as many pages as there are
    // first-version pages (the first ones removed, new ones added and selected), each converted in
    // turn. With moduleMode destinations resolve in the module itself, else through the context;
    // true when every page and assignment converted, false for a module without pages. Defined
    // with the first-version conversion.
    bool importVesk1Pages(const VESK1::ImportPageContainer& pages,
                          const VESK1::Vesk1ConversionContext* context, bool moduleMode) const;
};

class Channel : public DefaultInterfaceBase<Channel, DESC::MixerChannelModule>,
                public PropertyInterface<Channel, DESC::MixerChannelModule>,
                public InterfaceBase<Channel, DESC::MixerChannelModule> {
public:
    using InterfaceBase::InterfaceBase;
    // The channel module whose strip holds the slot; empty when there is none or it is the main
    // module.
    explicit Channel(const Slot& slot);
    // Set: inside an edit, the master given up by another channel, this one moved last and made a
    // group channel; then the strip's flag (messages 7 and 8 around it).
    void setUseAsMaster(bool flag) const;
    DESC::MixerModule* mixer() const;
    std::int32_t channelNumber() const;
};

// The handles the conversion keeps per channel: the channel, its main slot's module and the four
// inserts' modules.
struct ChannelRecord {
    Channel channel;
    std::array<Module, 5> modules;
};

// A first-version destination resolves to its target in one of two ways: inside the given module
// (pages stored inside a module's document), or without one through the conversion's channels.
class ControllerAssignment : public InterfaceBase<ControllerAssignment, DESC::ControllerAssignment> {
public:
    using InterfaceBase::InterfaceBase;
    // The assignment cleared, then the first-version settings, names, texts and flags, and one
    // destination per resolved target (its stored window); knobs whose destinations all span the
    // full range get relative mode, else two or more destinations set the value to their mean
    // position. True when the assignment exists.
    bool importVesk1Assignment(const VESK1::ImportControllerAssignment& source, const Module& module,
                               const VESK1::Vesk1ConversionContext* context) const;
};

class ControllerPage : public InterfaceBase<ControllerPage, DESC::ControllerPage> {
public:
    using InterfaceBase::InterfaceBase;
    // The name, then the first 16 of the 19 first-version slots into assignments 0..15; false when
    // one of them is missing.
    bool importVesk1Page(const VESK1::ImportControllerPage& source, const Module& module,
                         const VESK1::Vesk1ConversionContext* context) const;
};

class MIDI_Player : public InterfaceBase<MIDI_Player, DESC::MIDI_PlayerModule> {
public:
    using InterfaceBase::InterfaceBase;
    // A first-version MIDI part's player: its tracks moved in (numbers, counter and order kept),
    // the selected track by its position, the player settings, events thru on. Defined with the
    // first-version conversion.
    void importVesk1Player(VESK1::ImportChannelBaseMidi& source) const;
};

class AudioInputBus : public InterfaceBase<AudioInputBus, DESC::InputPin> {
public:
    using InterfaceBase::InterfaceBase;
};
class AudioOutputBus : public InterfaceBase<AudioOutputBus, DESC::OutputPin> {
public:
    using InterfaceBase::InterfaceBase;
};
class MidiInputBus : public InterfaceBase<MidiInputBus, DESC::InputPin> {
public:
    using InterfaceBase::InterfaceBase;
};
class MidiOutputBus : public InterfaceBase<MidiOutputBus, DESC::OutputPin> {
public:
    using InterfaceBase::InterfaceBase;
};

class Mixer : public DefaultInterfaceBase<Mixer, DESC::MixerModule>,
              public PropertyInterface<Mixer, DESC::MixerModule>,
              public InterfaceBase<Mixer, DESC::MixerModule> {
public:
    using InterfaceBase::InterfaceBase;
    // A channel at the position wired by the mode; the record's channel names it; a channel without
    // inserts gets an empty one.
    bool insertChannel(std::size_t position, ChannelRecord& record, std::uint32_t mode) const;
    std::size_t channelCount() const;
    // Inside the edit "Delete Channel"; false past the channels.
    bool deleteChannel(std::size_t channel) const;
    bool findChannelByName(Channel& channel, const std::string& name) const;
    // Without extend and toggle: only the given channel is selected.
    void selectChannel(std::size_t channel, bool extend, bool toggle, AB::eThread mode) const;
    // The output fed into the input inside the mixer, unless that closes a loop through MIDI.
    bool connectBus(const AudioOutputBus& output, const AudioInputBus& input) const;
    bool connectBus(const MidiOutputBus& output, const MidiInputBus& input) const;
    // Every master channel's tail stages take the volume (notify mode 0).
    void setMasterVolume(float volume) const;
    // The pin takes the first-version bus's name and every channel listed on the bus feeds it
    // (the channel made at the bus channel's position, its first audio output); the conjunction
    // of the connections, true without a bus. Defined with the first-version conversion.
    bool routeBusChannels(DESC::InputPin& pin, const VESK1::ImportAudioBus* bus,
                          const VESK1::Vesk1ConversionContext& context,
                          const VESK1::ImportSoundMixer& source) const;
};

class InternalPlugIn : public DefaultInterfaceBase<InternalPlugIn, DESC::InternalFXModule>,
                       public PropertyInterface<InternalPlugIn, DESC::InternalFXModule>,
                       public InterfaceBase<InternalPlugIn, DESC::InternalFXModule> {
public:
    using InterfaceBase::InterfaceBase;
    // An older document's effect: its name becomes the module's, its values in turn the normalised
    // values of the effect's public parameters (as many as both have), then the effect's fixed
    // values; the fixed values' result. Effect offers name() and values().
    template <class Effect> bool importVesk1Effect(const Effect& effect, AB::eThread mode) const {
        return importEffectValues(effect.name(), effect.values(), mode);
    }
    bool importEffectValues(const std::string& name, const std::vector<float>& values,
                            AB::eThread mode) const;
};

} // namespace OV::V2IMPORT::EAL
