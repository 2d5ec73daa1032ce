// The archive writer: lays the file data out behind the directory, which it can size before it knows
// the offsets because every field of an entry has a fixed width.
#include "synth/modules/MonolythArchiveWriter_DSP.h"

#include "platform/folders/ReplaceFile.h"
#include "synth/modules/MonolythFormat_DSP.h"

#include <exception>

namespace OV::HALVION {

namespace Format = DETAIL::MonolythFormat;

// One file or directory of the tree that the add calls build and encode reads. Children keep the
// order in which they were added, which becomes the order of the directory entries and of the file
// data. A file uses data and offset, a directory uses children, and offset means something only
// once place has run.
struct MonolythArchiveWriter::Node {
    std::string name;
    bool isDirectory = true;
    std::vector<uint8_t> data;
    std::vector<std::unique_ptr<Node>> children;
    uint64_t offset = 0;

    // Exact, case-sensitive match. Names stay unique within a directory because walk looks here
    // before it adds a child.
    Node* child(std::string_view wanted) {
        for (auto& c : children)
            if (c->name == wanted) return c.get();
        return nullptr;
    }
};

namespace {

constexpr uint64_t offsetLimit = 0xFFFFFFFFull;

} // namespace

MonolythArchiveWriter::MonolythArchiveWriter() : root(std::make_unique<Node>()) {}

// Defined here, where Node is complete, because the unique_ptr to the root has to delete it.
MonolythArchiveWriter::~MonolythArchiveWriter() = default;

// Finds the node for a path and makes the missing ones on the way: "a/b/c" with lastIsDirectory
// false gives directories a and b and file c. Null when a part is empty (an empty path, a leading,
// trailing or doubled slash) or when an existing node is of the other kind. Directories made
// before the failing part stay in the tree.
MonolythArchiveWriter::Node* MonolythArchiveWriter::walk(std::string_view path, bool lastIsDirectory) {
    Node* at = root.get();
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        const bool last = slash == std::string_view::npos;
        const std::string_view part = path.substr(start, last ? std::string_view::npos : slash - start);
        if (part.empty()) return nullptr;
        const bool wantDirectory = !last || lastIsDirectory;
        Node* next = at->child(part);
        if (next == nullptr) {
            auto made = std::make_unique<Node>();
            made->name = std::string(part);
            made->isDirectory = wantDirectory;
            next = made.get();
            // Moves only the owning pointer, so next still points at the node.
            at->children.push_back(std::move(made));
        } else if (next->isDirectory != wantDirectory) {
            return nullptr;
        }
        if (last) return next;
        at = next;
        start = slash + 1;
    }
}

bool MonolythArchiveWriter::addFile(std::string_view path, std::vector<uint8_t> bytes) {
    Node* node = walk(path, false);
    if (node == nullptr) return false;
    // Adding the same path again replaces the earlier contents and keeps the entry's position.
    node->data = std::move(bytes);
    return true;
}

bool MonolythArchiveWriter::addFile(std::string_view path, std::string_view text) {
    return addFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool MonolythArchiveWriter::addDirectory(std::string_view path) {
    return walk(path, true) != nullptr;
}

bool MonolythArchiveWriter::encode(std::vector<uint8_t>& out) const {
    // Sizes first: a directory is its count and its entries.
    struct Layout {
        static uint64_t directoryBytes(const Node& node) {
            uint64_t bytes = 4;
            for (const auto& c : node.children)
                bytes += c->isDirectory ? Format::directoryEntryBytes(c->name, directoryBytes(*c))
                                        : Format::fileEntryBytes(c->name);
            return bytes;
        }
        // Gives each file its absolute position in the output, depth first. With next at 100,
        // files of 10 and 5 bytes get 100 and 110 and leave next at 115, the total size. The limit
        // is what makes the 32-bit casts in directory lossless.
        static bool place(Node& node, uint64_t& next) {
            for (auto& c : node.children) {
                if (c->isDirectory) {
                    if (!place(*c, next)) return false;
                } else {
                    c->offset = next;
                    next += c->data.size();
                    if (next > offsetLimit || c->data.size() > offsetLimit) return false;
                }
            }
            return true;
        }
        static std::vector<uint8_t> directory(const Node& node) {
            std::vector<uint8_t> bytes;
            Format::appendDirectoryCount(bytes, static_cast<uint32_t>(node.children.size()));
            for (const auto& c : node.children) {
                if (c->isDirectory)
                    Format::appendDirectoryEntry(bytes, c->name, directory(*c));
                else
                    Format::appendFileEntry(bytes, c->name, static_cast<uint32_t>(c->offset),
                                            static_cast<uint32_t>(c->data.size()));
            }
            return bytes;
        }
        // Must visit the nodes in the same order as place, or the stored offsets would point at
        // the wrong bytes.
        static void data(const Node& node, std::vector<uint8_t>& out) {
            for (const auto& c : node.children) {
                if (c->isDirectory)
                    data(*c, out);
                else
                    out.insert(out.end(), c->data.begin(), c->data.end());
            }
        }
    };

    const uint64_t rootBytes = Layout::directoryBytes(*root);
    // The extra 4 bytes are the root directory's own length, written ahead of it; an empty tree
    // gives 4 for the root and 8 here.
    const uint64_t blobBytes = 4 + rootBytes;
    if (Format::headerBytes + blobBytes > offsetLimit) return false;
    uint64_t next = Format::headerBytes + blobBytes;
    // Stores offsets in the shared nodes although encode is const, so two encodes of one writer
    // must not overlap. A failure up to here leaves out untouched.
    if (!Layout::place(*root, next)) return false;

    out.clear();
    out.reserve(static_cast<size_t>(next));
    Format::appendHeader(out, static_cast<uint32_t>(blobBytes));
    Format::appendUInt32(out, static_cast<uint32_t>(rootBytes));
    const std::vector<uint8_t> directory = Layout::directory(*root);
    out.insert(out.end(), directory.begin(), directory.end());
    Layout::data(*root, out);
    // Checks that the bytes written agree with the sizes computed beforehand, on which every
    // offset rests.
    return out.size() == next;
}

bool MonolythArchiveWriter::writeTo(OV::GP::IStorage& storage) const {
    std::vector<uint8_t> bytes;
    // The whole archive is built in memory first, so a tree that is too large writes nothing to
    // the storage.
    if (!encode(bytes)) return false;
    return storage.write(bytes.data(), bytes.size()) == bytes.size() && storage.isUsable();
}

bool MonolythArchiveWriter::writeFile(const std::filesystem::path& path) const {
    std::vector<uint8_t> bytes;
    try {
        // Running out of memory while encoding becomes a false result here, whereas writeTo lets
        // the exception through.
        if (!encode(bytes)) return false;
    } catch (const std::exception&) {
        return false;
    }
    return PLATFORM::replaceFile(path, bytes).ok;
}

} // namespace OV::HALVION
