// Documents of the older host for the tests and the fuzz entry, made with the foundation's
// compressed document writer and the importer's own chunk writers. The writer stores the framing
// (document header and chunk headers) in memory order; a document of the other byte order gets
// its payload values written swapped by the stream and its framing words reversed afterwards.
// Also the writers of the chunks the importer only reads (document headers, sound information,
// module state). Header-only, so the fuzz entry can use it.
#pragma once

#include "gp/CompressedStream_GP.h"
#include "gp/FourCC_GP.h"
#include "gp/MemoryStream_GP.h"
#include "importer/framework/SoundFile_V2IMPORT.h"
#include "importer/framework/StreamableObject_V2IMPORT.h"
#include "importer/framework/TreePath_V2IMPORT.h"
#include "importer/framework/VariableBase_V2IMPORT.h"
#include "importer/model/ControllerPageOwner_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/model/MixerChannel_V2IMPORT.h"
#include "importer/model/MixerModule_V2IMPORT.h"
#include "importer/model/PerformancePresetsManager_V2IMPORT.h"
#include "importer/model/PlugInModule_V2IMPORT.h"
#include "importer/model/SlotBase_V2IMPORT.h"
#include "importer/model/SoundModule_V2IMPORT.h"
#include "importer/model/Structure_V2IMPORT.h"
#include "ovxml/v1/Init_OVXML.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace OV::V2IMPORT::TESTING {

// The XML layer the sound information is read with, started once as the application's start-up
// does (and left running to the end of the program).
inline void startXmlLayer() {
    if (!OVXML::isInitialized()) OVXML::initialize();
}

// The object-path registry link paths are read into (the start-up makes it).
inline void createPathRegistryOnce() {
    DESC::createPathRegistry();
}

class DocumentBuilder {
public:
    explicit DocumentBuilder(std::uint32_t version, std::int32_t byteOrder = GP::Stream::AsStored,
                             bool compressed = false, const char* typeName = soundDocumentTypeName)
        : byteOrder_(byteOrder) {
        target_.memoryStorage.open(GP::IStorage::ModeWrite, 0, 1024);
        document_.create(target_, typeName, version);
        document_.setByteOrder(byteOrder);
        document_.compressedStorage.setCompressionMethod(compressed ? GP::CompressedStorage::methodZlib
                                                                    : GP::CompressedStorage::methodNone);
    }

    // The next document chunk: what is written to the stream until the next call is its payload.
    // The writer keeps only chunks that hold bytes: give each at least one.
    GP::Stream& chunk(std::uint32_t tag) {
        document_.compressedStorage.setChunkTag(tag);
        tags_.push_back(tag);
        return document_;
    }
    // A chunk whose payload is only passed over (closing chunks): one word.
    void mark(std::uint32_t tag) { chunk(tag).writeUInt32(0); }

    GP::Stream& stream() { return document_; }
    const std::vector<std::uint32_t>& tags() const { return tags_; }

    std::vector<std::uint8_t> finish() {
        document_.compressedStorage.endDocument();
        const std::uint8_t* bytes = target_.memoryStorage.data();
        std::vector<std::uint8_t> out(bytes, bytes + target_.memoryStorage.getPosition());
        if (byteOrder_ != GP::Stream::AsStored) reverseFraming(out);
        return out;
    }

private:
    static void reverseWord(std::vector<std::uint8_t>& bytes, std::size_t at) {
        std::swap(bytes[at], bytes[at + 3]);
        std::swap(bytes[at + 1], bytes[at + 2]);
    }
    static std::uint32_t wordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
        std::uint32_t value;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    }
    // Header block: tag, header version, text, type name, version. Each chunk header: six words,
    // the stored size fifth.
    static void reverseFraming(std::vector<std::uint8_t>& bytes) {
        constexpr std::size_t header = GP::CompressedStorage::headerBlockSize;
        if (bytes.size() < header) return;
        reverseWord(bytes, 0);
        reverseWord(bytes, 4);
        reverseWord(bytes, header - 4);
        std::size_t at = header;
        while (at + GP::CompressedStorage::chunkHeaderSize <= bytes.size()) {
            const std::uint32_t stored = wordAt(bytes, at + 16);
            for (std::size_t word = 0; word < 6; ++word)
                reverseWord(bytes, at + 4 * word);
            at += GP::CompressedStorage::chunkHeaderSize + stored;
        }
    }

    std::int32_t byteOrder_;
    GP::MemoryStream target_;
    GP::CompressedStream document_;
    std::vector<std::uint32_t> tags_;
};

// Opening chunks.
inline void writeEffectHeader(GP::Stream& stream, std::uint32_t objectCode, std::uint32_t headerVersion = 1) {
    stream.writeUInt32(headerVersion);
    stream.writeUInt32(objectCode);
}
inline void writeSingleSoundHeader(GP::Stream& stream, std::uint32_t headerVersion,
                                   std::uint32_t configuration = 0) {
    stream.writeUInt32(headerVersion);
    stream.writeUInt32(GP::fourCC("-OV-"));
    stream.writeUInt32(GP::fourCC("OvHa"));
    if (headerVersion >= 2) stream.writeUInt32(configuration);
}

// Sound information as the "soundinfo" XML layout.
inline std::string soundInfoXml(const std::string& name) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soundinfo version=\"322\"><properties><name>" + name +
           "</name></properties></soundinfo>";
}
// In its "XML " frame (tag, version 1, byte length, the bytes), as module documents keep it.
inline void writeFramedInfo(GP::Stream& stream, const std::string& name) {
    const std::string xml = soundInfoXml(name);
    stream.writeUInt32(GP::fourCC("XML "));
    stream.writeUInt32(1);
    stream.writeUInt32(static_cast<std::uint32_t>(xml.size()));
    stream.write(xml.data(), xml.size());
}
// Unframed, as single sounds from document version 306 on keep it.
inline void writeRawInfo(GP::Stream& stream, const std::string& name) {
    const std::string xml = soundInfoXml(name);
    stream.write(xml.data(), xml.size());
}

// The sound-module controls ('SMCT' version 1): morph X, morph Y and the variation recall.
inline void writeControls(GP::Stream& stream, DESC::Module& module) {
    stream.writeUInt32(GP::fourCC("SMCT"));
    stream.writeUInt32(1);
    for (const std::uint32_t id :
         {DESC::SoundModule::morphXId, DESC::SoundModule::morphYId, DESC::SoundModule::variationRecallId})
        module.findParameter(id)->write(stream, TOOLS::eStreamVariables);
}

// A plug-in module's state ('plmd' version 2): 'layr' with the module's 'Defp' and 'lays' by the
// flags, then the sound-module controls ('SMCT', variables flag only), as the module reads them.
inline void writeModuleState(GP::Stream& stream, DESC::PlugInModule& module, std::uint32_t flags) {
    stream.writeUInt32(GP::fourCC("plmd"));
    stream.writeUInt32(2);
    stream.writeUInt32(DESC::layerChunkTag);
    stream.writeUInt32(1);
    module.DefaultPublisher::write(stream, flags);
    if (flags & TOOLS::eStreamStructure) module.writeLayout(stream);
    if (flags & TOOLS::eStreamVariables) writeControls(stream, module);
}

// The chunks of an effect document, from its opening chunk to its closing chunk.
inline void addEffectDocument(DocumentBuilder& document, DESC::PlugInModule& module,
                              std::uint32_t objectCode) {
    writeEffectHeader(document.chunk(GP::fourCC("vifx")), objectCode);
    writeFramedInfo(document.chunk(infoChunkTag), module.soundInfo().name);
    writeModuleState(document.chunk(GP::fourCC("prst")), module,
                     TOOLS::eStreamStructure | TOOLS::eStreamVariables | TOOLS::eStreamConnections);
    document.mark(GP::fourCC("VIFX"));
}

// A slot's state for the flags: 'layr' with the slot's 'Defp' and its 'slos'.
inline void writeSlotState(GP::Stream& stream, DESC::SlotBase& slot, std::uint32_t flags) {
    stream.writeUInt32(DESC::layerChunkTag);
    stream.writeUInt32(1);
    slot.DefaultPublisher::write(stream, flags);
    if (flags & TOOLS::eStreamStructure) slot.writeStructure(stream);
    if (flags & TOOLS::eStreamConnections) slot.writeConnections(stream);
}

// The module's pages of container 0 as a 'ctpg' chunk ('cpou' in its oldest form: container 0
// only), each page with its 'ctpg' object chunk.
inline void writePages(GP::Stream& stream, DESC::SoundModule& module) {
    stream.writeUInt32(GP::fourCC("cpou"));
    stream.writeInt32(1);
    const auto& pages = module.container(0)->pages();
    stream.writeUInt32(static_cast<std::uint32_t>(pages.size()));
    for (DESC::ControllerPage* page : pages)
        page->write(stream, TOOLS::eStreamVariables);
}

// A layer's state ('layr', 'stru' first for a structure) with its 'Defp', with flag 1 its
// structure ('lays', 'slos', 'msts', 'mcst'), the children that are not modules and with flag 4
// its connections, as the layers read them.
inline void writeLayerTree(GP::Stream& stream, DESC::ThroughputLayer& layer, std::uint32_t flags) {
    if (dynamic_cast<DESC::Structure*>(&layer)) {
        stream.writeUInt32(GP::fourCC("stru"));
        stream.writeUInt32(1);
    }
    stream.writeUInt32(DESC::layerChunkTag);
    stream.writeUInt32(1);
    layer.DefaultPublisher::write(stream, flags);
    if (flags & TOOLS::eStreamStructure) layer.writeStructure(stream);
    for (std::size_t i = 0; i < layer.childCount(); ++i) {
        DESC::ThroughputLayer* child = layer.child(i);
        if (child && child->recursionKind() != DESC::eRecursionModule) writeLayerTree(stream, *child, flags);
    }
    if (flags & TOOLS::eStreamConnections) layer.writeConnections(stream);
}

// A whole effect document: 'vifx' header, 'info', 'prst' with the module's state, closing chunk.
inline std::vector<std::uint8_t> effectDocument(DESC::PlugInModule& module, std::uint32_t version,
                                                std::int32_t byteOrder, bool compressed = false) {
    DocumentBuilder document(version, byteOrder, compressed);
    addEffectDocument(document, module, module.objectCode());
    return document.finish();
}

// An effect document whose pages follow its state.
inline std::vector<std::uint8_t> effectDocumentWithPages(DESC::PlugInModule& module, std::int32_t byteOrder) {
    DocumentBuilder document(317, byteOrder);
    writeEffectHeader(document.chunk(GP::fourCC("vifx")), module.objectCode());
    writeFramedInfo(document.chunk(infoChunkTag), module.soundInfo().name);
    writeModuleState(document.chunk(GP::fourCC("prst")), module,
                     TOOLS::eStreamStructure | TOOLS::eStreamVariables | TOOLS::eStreamConnections);
    writePages(document.chunk(GP::fourCC("ctpg")), module);
    document.mark(GP::fourCC("VIFX"));
    return document.finish();
}

// A slot document ('slot' ... 'SLOT') of the slot and, when it holds a plug-in module (or one is
// given), that module's own effect document. `moduleByte` is what the document claims.
inline void addSlotDocument(DocumentBuilder& document, DESC::SlotBase& slot, bool moduleByte,
                            std::uint32_t effectCode = 0) {
    GP::Stream& head = document.chunk(GP::fourCC("slot"));
    head.writeUInt32(GP::fourCC("slot"));
    head.writeUInt32(1);
    head.writeUInt32(0);
    head.writeUInt32(0);
    writeSlotState(head, slot, TOOLS::eStreamStructure);
    head.writeUInt8(moduleByte ? 1 : 0);
    auto* module = dynamic_cast<DESC::PlugInModule*>(slot.module());
    if (moduleByte && module)
        addEffectDocument(document, *module, effectCode ? effectCode : module->objectCode());
    GP::Stream& part = document.chunk(GP::fourCC("slpr"));
    part.writeUInt32(GP::fourCC("slpr"));
    part.writeUInt32(3);
    writeSlotState(part, slot, TOOLS::eStreamVariables);
    writeSlotState(part, slot, TOOLS::eStreamConnections);
    part.writeUInt8(1);
    part.writeUInt8(7);
    GP::Stream& end = document.chunk(GP::fourCC("SLOT"));
    end.writeUInt32(GP::fourCC("slte"));
    end.writeUInt32(1);
}

inline std::vector<std::uint8_t> slotDocument(DESC::SlotBase& slot, std::int32_t byteOrder, bool moduleByte,
                                              std::uint32_t effectCode = 0) {
    DocumentBuilder document(317, byteOrder);
    addSlotDocument(document, slot, moduleByte, effectCode);
    return document.finish();
}

// The mixer module's state ('Mixr') for the flags: its 'layr' (the mixer structure, the channels'
// slots and their connections below it), from version 4 the controls, in versions 2 to 4 the
// float the reader drops.
inline void writeMixerState(GP::Stream& stream, DESC::MixerModule& mixer, std::uint32_t flags,
                            std::uint32_t version = 5) {
    stream.writeUInt32(GP::fourCC("Mixr"));
    stream.writeUInt32(version);
    writeLayerTree(stream, mixer, flags);
    if (version >= 4 && (flags & TOOLS::eStreamVariables)) writeControls(stream, mixer);
    if (version == 2 || ((version == 3 || version == 4) && (flags & TOOLS::eStreamVariables)))
        stream.writeFloat(0.5f);
}

// A channel module's state ('MxCM' version 1) for the flags.
inline void writeChannelState(GP::Stream& stream, DESC::MixerChannelModule& channel, std::uint32_t flags) {
    stream.writeUInt32(GP::fourCC("MxCM"));
    stream.writeUInt32(1);
    writeLayerTree(stream, channel, flags);
}

// A channel's 'chan' document: its structure, a slot document per insert, its variables and
// connections, the closing 'CHAN' chunk.
inline void addChannelDocument(DocumentBuilder& document, DESC::MixerChannelModule& channel) {
    GP::Stream& head = document.chunk(GP::fourCC("chan"));
    head.writeUInt32(GP::fourCC("MxCh"));
    head.writeUInt32(1);
    head.writeUInt32(GP::fourCC("MxcO"));
    head.writeUInt32(1);
    writeChannelState(head, channel, TOOLS::eStreamStructure);
    DESC::MixerChannelStructure& strip = *channel.channelStructure();
    for (std::size_t i = 0; i < strip.countChildrenOfKind2(); ++i) {
        DESC::SlotBase& slot = *strip.slotAt(strip.leadingChildrenOfKind1() + i);
        addSlotDocument(document, slot, slot.module() != nullptr);
    }
    GP::Stream& part = document.chunk(GP::fourCC("chpr"));
    part.writeUInt32(GP::fourCC("Mxpr"));
    part.writeUInt32(1);
    writeChannelState(part, channel, TOOLS::eStreamVariables);
    writeChannelState(part, channel, TOOLS::eStreamConnections);
    GP::Stream& end = document.chunk(GP::fourCC("CHAN"));
    end.writeUInt32(GP::fourCC("MxCe"));
    end.writeUInt32(1);
}

// A whole mixer document ('vsnd'): the sound information, the mixer's state with every channel's
// document inside it, the mixer's pages, then, given a presets manager, its 'PfPs' (version 2: the
// manager's own 'ppm ' block), the closing chunk.
// A first-version performance document (version 306) around a stored mixer record: the 'vsnd'
// opening, the named sound information and the record as 'gnrc'.
inline std::vector<std::uint8_t> firstVersionPerformanceDocument(const std::string& mixerRecord,
                                                                 const std::string& name) {
    DocumentBuilder document(306);
    document.chunk(GP::fourCC("vsnd")).writeUInt32(2);
    document.stream().writeUInt32(0);
    writeFramedInfo(document.chunk(infoChunkTag), name);
    document.chunk(GP::fourCC("gnrc")).write(mixerRecord.data(), mixerRecord.size());
    document.mark(GP::fourCC("VSND"));
    return document.finish();
}

inline std::vector<std::uint8_t> mixerDocument(DESC::MixerModule& mixer, std::uint32_t version,
                                               std::int32_t byteOrder, bool compressed = false,
                                               DESC::PerformancePresetsManager* presets = nullptr) {
    DocumentBuilder document(version, byteOrder, compressed);
    GP::Stream& head = document.chunk(GP::fourCC("vsnd"));
    head.writeUInt32(2);
    head.writeUInt32(0);
    writeFramedInfo(document.chunk(infoChunkTag), mixer.soundInfo().name);
    GP::Stream& state = document.chunk(GP::fourCC("prst"));
    state.writeUInt32(GP::fourCC("MxCp"));
    state.writeUInt32(1);
    writeMixerState(state, mixer, TOOLS::eStreamStructure);
    DESC::MixerStructure& structure = *mixer.mixerStructure();
    for (std::size_t i = 0; i < structure.channelCount(); ++i)
        addChannelDocument(document, *structure.channelModule(i));
    GP::Stream& rest = document.chunk(GP::fourCC("mxpr"));
    writeMixerState(rest, mixer, TOOLS::eStreamVariables);
    writeMixerState(rest, mixer, TOOLS::eStreamConnections);
    // The mixer's own pages, once the channels their destinations reach exist.
    if (!mixer.container(0)->pages().empty()) writePages(document.chunk(GP::fourCC("ctpg")), mixer);
    if (presets) {
        GP::Stream& part = document.chunk(performancePresetsChunkTag);
        part.writeUInt32(GP::fourCC("ppm "));
        part.writeUInt32(2);
        presets->write(part, TOOLS::eStreamVariables);
    }
    document.mark(GP::fourCC("VSND"));
    return document.finish();
}

} // namespace OV::V2IMPORT::TESTING
