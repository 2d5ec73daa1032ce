// The library order check (see LayerCheck.h).
#include "testing/layers/LayerCheck.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace OV::LAYERS {

namespace {

// Reads small line-based tables about a tree's libraries and checks the tree against them: who may
// link or include whom, how files are named, and where includes close a cycle or reach a folder.
// The parsers put a line they cannot use into the result's errors and go on, and the checks return
// their findings as text, an empty list when there are none. The checks of includes, names and
// reaches first settle which library owns each folder, then look at the files that library owns.
// The cycle check of one folder needs no libraries, just the files there.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// A # anywhere in the line starts the comment, so neither a name nor a reason can hold one.
std::string stripComment(const std::string& line) {
    const auto hash = line.find('#');
    return hash == std::string::npos ? line : line.substr(0, hash);
}

// The extension is compared with its dot and in its exact case: x.cpp counts, x.CPP does not.
bool isSourceFile(const fs::path& p) {
    static const std::set<std::string> kinds = {".h", ".hpp", ".inl", ".cpp", ".cc", ".c"};
    return kinds.count(p.extension().string()) != 0;
}

// Compares whole path components, so a/bc/x.h is not under a/b, while a/b is under itself. Nothing
// is normalised here: both paths must be relative to the same place and written alike, without ./
// or a trailing slash.
bool isUnder(const fs::path& path, const fs::path& folder) {
    auto f = folder.begin();
    auto p = path.begin();
    for (; f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f) return false;
    return true;
}

// Calls `each(line number, quoted, named file)` for every #include line of `path`.
template <class Each> void forEachInclude(const fs::path& path, Each each) {
    // Anchored at the start of the line, so an include behind // is passed over. Group 1 is the
    // opening quote or bracket, group 2 the name; an include that names a macro does not match.
    static const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::ifstream in(path);
    size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::smatch m;
        if (std::regex_search(line, m, includeLine)) each(number, m[1] == "\"", fs::path(m[2].str()));
    }
}

} // namespace

// An allowed edge wins over the rows and counts in its own direction only. Otherwise both
// libraries need a place, and the target must stand in an earlier row, or earlier in the same row
// when that row is ordered. With "row a < b" followed by "row c d", b may use a, c may use a and
// b, but c and d may not use each other.
bool LibraryOrder::permits(const std::string& from, const std::string& to) const {
    if (allowed.count({from, to})) return true;
    const auto f = places.find(from);
    const auto t = places.find(to);
    if (f == places.end() || t == places.end()) return false;
    if (t->second.row != f->second.row) return t->second.row < f->second.row;
    return f->second.ordered && t->second.column < f->second.column;
}

LibraryOrder parseLibraryOrder(const std::string& text) {
    LibraryOrder order;
    std::istringstream in(text);
    size_t row = 0;
    size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // Words are split at white space, so the signs <, -> and : must stand apart from the
        // names.
        const auto w = words(stripComment(line));
        if (w.empty()) continue;
        const auto bad = [&] { order.errors.push_back(std::to_string(number) + ": " + line); };
        if (w[0] == "row" && w.size() >= 2) {
            // One sign after the first name makes the whole row ordered. In "row a < b < c" the
            // names are at the odd indexes 1, 3 and 5 and the signs at 2 and 4, so a complete
            // ordered row has an even number of words; "row a < b <" has five and is an error.
            const bool ordered = w.size() >= 4 && w[2] == "<";
            size_t column = 0;
            bool ok = true;
            for (size_t i = 1; i < w.size(); ++i) {
                if (ordered && i % 2 == 0) {
                    ok = ok && w[i] == "<";
                    continue;
                }
                // A library named twice keeps its first place. The good names of a faulty row are
                // still placed, so one mistake does not make every library of the row look
                // unknown.
                if (w[i] == "<" || order.places.count(w[i])) {
                    ok = false;
                    continue;
                }
                order.places[w[i]] = {row, column++, ordered};
            }
            if (!ok || (ordered && w.size() % 2 != 0)) bad();
            // Counted for a faulty row too, which keeps the rows after it in their order.
            ++row;
        } else if (w[0] == "allow" && w.size() >= 5 && w[2] == "->" && w[4] == ":" && w.size() >= 6) {
            // The reason has to be there, but it is not kept. Neither name needs a place in a row.
            order.allowed.insert({w[1], w[3]});
        } else {
            bad(); // also an allowed edge without its reason
        }
    }
    return order;
}

// Follows the dependencies through all levels. A library goes on the list only when first seen, so
// a cycle cannot keep the loop running. The start itself is in the result only if a cycle leads
// back to it.
std::set<std::string> Libraries::reachable(const std::string& library) const {
    std::set<std::string> seen;
    std::vector<std::string> todo = {library};
    while (!todo.empty()) {
        const auto l = todo.back();
        todo.pop_back();
        const auto d = dependencies.find(l);
        if (d == dependencies.end()) continue;
        for (const auto& next : d->second)
            if (seen.insert(next).second) todo.push_back(next);
    }
    return seen;
}

Libraries parseLibraries(const std::string& text) {
    Libraries libraries;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const auto w = words(line);
        if (w.empty()) continue;
        // A folder of "-" is stored as an empty string: such a library takes part in the link
        // check, but the file checks pass it by.
        if (w[0] == "library" && w.size() == 3)
            libraries.folders[w[1]] = w[2] == "-" ? "" : w[2];
        else if (w[0] == "dep" && w.size() == 3)
            libraries.dependencies[w[1]].push_back(w[2]);
        else
            libraries.errors.push_back(line);
    }
    return libraries;
}

// Looks at the direct links only, one by one, and then searches the whole graph for cycles.
std::vector<std::string> checkLinks(const LibraryOrder& order, const Libraries& libraries) {
    std::vector<std::string> out;
    for (const auto& [library, folder] : libraries.folders)
        if (!order.contains(library)) out.push_back(library + " has no place in the order");
    for (const auto& [from, tos] : libraries.dependencies)
        for (const auto& to : tos) {
            // A library without a place was reported above, so its links are not reported a second
            // time as forbidden.
            if (!libraries.folders.count(to))
                out.push_back(from + " -> " + to + ": links a target that is not a library of the order");
            else if (order.contains(from) && order.contains(to) && !order.permits(from, to))
                out.push_back(from + " -> " + to + ": links a library below it or beside it");
        }
    // Allowed edges may close a cycle that the rows alone cannot.
    std::map<std::string, int> state; // 1 on the path, 2 done
    std::vector<std::string> path;
    // A lambda cannot call itself by name, so it is handed itself as the first argument. This is a
    // depth-first walk in which path holds the libraries from the start down to the current one.
    const auto visit = [&](const auto& self, const std::string& library) -> void {
        state[library] = 1;
        path.push_back(library);
        const auto d = libraries.dependencies.find(library);
        if (d != libraries.dependencies.end())
            for (const auto& next : d->second) {
                // A target that is still on the path closes a cycle, which runs from its place in
                // path to the end. With a -> b and b -> a, the walk from a reports "cycle: a -> b
                // -> a".
                if (state[next] == 1) {
                    std::string cycle = "cycle:";
                    for (auto at = std::find(path.begin(), path.end(), next); at != path.end(); ++at)
                        cycle += " " + *at + " ->";
                    out.push_back(cycle + " " + next);
                } else if (state[next] == 0) {
                    self(self, next);
                }
            }
        // Taken off the path and marked done, so that a second way to this library is neither
        // walked again nor mistaken for a cycle.
        path.pop_back();
        state[library] = 2;
    };
    for (const auto& [library, folder] : libraries.folders)
        if (state[library] == 0) visit(visit, library);
    return out;
}

namespace {

// Folder (relative to the tree) -> its library; each folder with a CMakeLists.txt below a library's
// folder is another library's or none's ("").
std::map<fs::path, std::string> folderOwners(const Libraries& libraries, const fs::path& root) {
    std::map<fs::path, std::string> owners;
    for (const auto& [library, folder] : libraries.folders)
        if (!folder.empty()) owners[fs::path(folder)] = library;
    // Gathered apart and added after the loop, so that the loop goes over the libraries' own
    // folders and nothing it has just found.
    std::vector<fs::path> foreignFolders;
    for (const auto& [folder, library] : owners) {
        const auto base = root / folder;
        // The iterator throws when the folder does not exist, so each library's folder must be in
        // the tree.
        for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator(); ++it)
            if (it->is_regular_file() && it->path().filename() == "CMakeLists.txt" &&
                it->path().parent_path() != base) {
                // Looked up as a relative path such as a/b, so the libraries' folders must be
                // written in that same form to be recognised.
                const auto rel = fs::relative(it->path().parent_path(), root);
                if (!owners.count(rel)) foreignFolders.push_back(rel);
            }
    }
    for (const auto& f : foreignFolders)
        owners.emplace(f, "");
    return owners;
}

// The library of a path relative to the tree: its deepest owning folder's; null below none.
const std::string* ownerOf(const std::map<fs::path, std::string>& owners, const fs::path& rel) {
    // Points into owners, so the result is good only as long as that map lives. With a owned by A
    // and a/b by B, a/b/x.h matches both and goes to B, two components deep. An empty name means a
    // folder that is no library's, which is not the same as null.
    const std::string* best = nullptr;
    size_t depth = 0;
    for (const auto& [folder, library] : owners) {
        const auto d = static_cast<size_t>(std::distance(folder.begin(), folder.end()));
        if (d >= depth && isUnder(rel, folder)) {
            best = &library;
            depth = d;
        }
    }
    return best;
}

std::map<std::string, std::vector<fs::path>> ownFiles(const Libraries& libraries, const fs::path& root,
                                                      const std::map<fs::path, std::string>& owners) {
    std::map<std::string, std::vector<fs::path>> out;
    for (const auto& [library, folder] : libraries.folders) {
        if (folder.empty()) continue;
        // Makes the entry even when no file follows, so a library with a folder but no sources is
        // still seen by the callers.
        auto& files = out[library];
        const auto base = root / folder;
        for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator();
             ++it) {
            if (!it->is_regular_file() || !isSourceFile(it->path())) continue;
            const auto rel = fs::relative(it->path(), root);
            // Only the first component below the library's folder counts: tests/x.cpp is left out,
            // while gui/tests/x.cpp stays in.
            const auto first = fs::relative(it->path(), base).begin()->string();
            if (first == "tests" || first == "bench" || first == "fuzz") continue;
            // The walk also goes down into folders of other libraries that lie inside this one,
            // and their files must not be counted here.
            const auto* own = ownerOf(owners, rel);
            if (own && *own == library) files.push_back(rel);
        }
        // Directory iteration has no fixed order; sorting keeps the reports the same from run to
        // run.
        std::sort(files.begin(), files.end());
    }
    return out;
}

} // namespace

std::map<std::string, std::vector<fs::path>> ownFiles(const Libraries& libraries, const fs::path& root) {
    return ownFiles(libraries, root, folderOwners(libraries, root));
}

std::vector<std::string> checkIncludes(const Libraries& libraries, const fs::path& root,
                                       const std::vector<fs::path>& includeRoots) {
    const auto owners = folderOwners(libraries, root);
    std::vector<std::string> out;
    for (const auto& [library, own] : ownFiles(libraries, root, owners)) {
        // Includes may use indirect dependencies as well: with a -> b -> c, a file of a may
        // include one of c.
        auto allowed = libraries.reachable(library);
        allowed.insert(library);
        for (const auto& rel : own) {
            const auto path = root / rel;
            forEachInclude(path, [&](size_t number, bool quoted, const fs::path& named) {
                std::vector<fs::path> candidates;
                // A quoted name is tried beside the including file before the include roots, as
                // compilers do.
                if (quoted) candidates.push_back(path.parent_path() / named);
                for (const auto& r : includeRoots)
                    candidates.push_back(r / named);
                for (const auto& c : candidates) {
                    // A name found nowhere, such as a system header outside the include roots,
                    // gives no finding.
                    if (!fs::is_regular_file(c)) continue;
                    // Both sides are made canonical, so that .. and symbolic links in an include
                    // do not hide the real owner.
                    const auto target = fs::relative(fs::weakly_canonical(c), fs::weakly_canonical(root));
                    const auto* owner = ownerOf(owners, target);
                    if (!owner || owner->empty())
                        out.push_back(rel.string() + ":" + std::to_string(number) + ": includes " +
                                      target.string() + " of no library");
                    else if (!allowed.count(*owner))
                        out.push_back(rel.string() + ":" + std::to_string(number) + ": includes " +
                                      target.string() + " of " + *owner + ", not a dependency of " + library);
                    // The first file that exists is the one included; later candidates of the same
                    // name do not matter.
                    break;
                }
            });
        }
    }
    return out;
}

FileNames parseFileNames(const std::string& text) {
    FileNames names;
    std::istringstream in(text);
    size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const auto w = words(stripComment(line));
        if (w.empty()) continue;
        const auto colon = std::find(w.begin(), w.end(), ":");
        if (w[0] == "mark" && w.size() >= 3) {
            // A later line for the same library replaces the earlier one.
            names.marks[w[1]] = std::set<std::string>(w.begin() + 2, w.end());
        } else if (w[0] == "plain" && w.size() >= 2) {
            // An empty set says that the files carry no mark. That differs from a library missing
            // here, which checkFileNames reports.
            for (size_t i = 1; i < w.size(); ++i)
                names.marks[w[i]] = {};
        } else if (w[0] == "except" && w.size() >= 4 && colon == w.begin() + 2) {
            // The line reads "except path : reason", with the colon as its third word; the reason
            // is required but not kept.
            names.exceptions.insert(w[1]);
        } else {
            names.errors.push_back("line " + std::to_string(number) + ": " + line);
        }
    }
    return names;
}

std::vector<std::string> checkFileNames(const FileNames& names, const Libraries& libraries,
                                        const fs::path& root) {
    // The first part is greedy, so the mark is what follows the last underscore: Some_Name_DSP
    // gives DSP. Digits count too, so Table_2 carries the mark 2.
    static const std::regex marked(R"(^[A-Za-z0-9_]+_([A-Z0-9]+)$)");
    std::vector<std::string> out;
    for (const auto& [library, own] : ownFiles(libraries, root)) {
        const auto mark = names.marks.find(library);
        if (mark == names.marks.end()) {
            out.push_back(library + ": no naming line");
            continue;
        }
        for (const auto& rel : own) {
            // Compared with forward slashes, relative to the tree, whatever the platform's
            // separator is.
            if (names.exceptions.count(rel.generic_string())) continue;
            std::smatch m;
            // Kept in a variable because the match results refer into this string.
            const std::string stem = rel.stem().string();
            const bool hasMark = std::regex_match(stem, m, marked);
            if (mark->second.empty() && hasMark) {
                out.push_back(rel.string() + ": carries a mark, " + library + "'s files have plain names");
            } else if (!mark->second.empty() && (!hasMark || !mark->second.count(m[1]))) {
                std::string wanted;
                for (const auto& k : mark->second)
                    wanted += (wanted.empty() ? "_" : " or _") + k;
                out.push_back(rel.string() + ": does not end in " + wanted);
            }
        }
    }
    return out;
}

namespace {

// A folder's file graph: node -> (node it needs -> the first include line that makes the edge).
using FileGraph = std::map<std::string, std::map<std::string, std::string>>;

// Nodes are file names without extension, so x.h and x.cpp are one node and an include in either
// is an edge of x. Only files directly in the folder take part, not those of its sub-folders.
FileGraph folderFileGraph(const fs::path& root, const fs::path& folder) {
    const fs::path base = root / folder;
    std::set<std::string> nodes;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(base))
        if (entry.is_regular_file() && isSourceFile(entry.path())) {
            files.push_back(entry.path());
            nodes.insert(entry.path().stem().string());
        }
    // Edges keep the first include line found for them, so the order of the files decides which
    // line a report names.
    std::sort(files.begin(), files.end());
    FileGraph edges;
    for (const auto& path : files) {
        const std::string from = path.stem().string();
        auto& out = edges[from];
        forEachInclude(path, [&](size_t number, bool, const fs::path& named) {
            const fs::path beside = path.parent_path() / named;
            const fs::path below = root / named;
            // The tree's root is tried first and the including file's folder second, for quoted
            // and bracketed names alike.
            const fs::path& found = fs::is_regular_file(below) ? below : beside;
            if (!fs::is_regular_file(found) ||
                fs::weakly_canonical(found).parent_path() != fs::weakly_canonical(base))
                return;
            const std::string to = found.stem().string();
            // x.cpp including x.h stays within one node and is no edge.
            if (to != from && nodes.count(to))
                out.emplace(to, (folder / path.filename()).string() + ":" + std::to_string(number));
        });
    }
    return edges;
}

} // namespace

// Works on the stems of folderFileGraph: a.h including b.h and b.cpp including a.h is a cycle,
// though neither header includes itself in the end.
std::vector<std::string> checkFileCycles(const fs::path& root, const fs::path& folder) {
    FileGraph edges = folderFileGraph(root, folder);
    std::vector<std::string> cycles;
    std::map<std::string, int> state; // 1 on the path, 2 done
    std::vector<std::string> path;
    const auto visit = [&](const auto& self, const std::string& node) -> void {
        state[node] = 1;
        path.push_back(node);
        // Every node has its entry in edges already, so this lookup adds nothing while the map is
        // being walked.
        for (const auto& [next, line] : edges[node]) {
            if (state[next] == 1) {
                const auto start = std::find(path.begin(), path.end(), next);
                std::string text = "cycle:";
                for (auto at = start; at != path.end(); ++at)
                    text += " " + *at + " ->";
                text += " " + next;
                for (auto at = start; at != path.end(); ++at) {
                    // The last node of the path leads back to the one where the cycle starts.
                    const auto& to = at + 1 == path.end() ? next : *(at + 1);
                    text += "\n    " + *at + " -> " + to + " at " + edges[*at][to];
                }
                cycles.push_back(text);
            } else if (state[next] == 0) {
                self(self, next);
            }
        }
        path.pop_back();
        state[node] = 2;
    };
    for (const auto& [node, needs] : edges)
        if (state[node] == 0) visit(visit, node);
    return cycles;
}

namespace {

// The file an include line names, relative to the tree: beside the including file when quoted, else below
// the first include root that has it; empty when the tree has no such file.
fs::path resolveInclude(const fs::path& root, const std::vector<fs::path>& includeRoots, const fs::path& from,
                        bool quoted, const fs::path& named) {
    std::vector<fs::path> candidates;
    if (quoted) candidates.push_back(from.parent_path() / named);
    for (const auto& r : includeRoots)
        candidates.push_back(r / named);
    // The canonical form gives a file one name however it was included, so checkReaches visits it
    // once.
    for (const auto& c : candidates)
        if (fs::is_regular_file(c)) return fs::relative(fs::weakly_canonical(c), fs::weakly_canonical(root));
    return {};
}

} // namespace

std::vector<std::string> checkReaches(const Libraries& libraries, const fs::path& root,
                                      const std::vector<fs::path>& includeRoots, const std::string& library,
                                      const fs::path& folder) {
    std::map<fs::path, std::vector<fs::path>> direct; // file -> the tree's files it includes
    // Reads each file once for all starts. The returned reference stays good as more files are
    // added, since a std::map does not move its elements.
    const auto includesOf = [&](const fs::path& rel) -> const std::vector<fs::path>& {
        auto at = direct.find(rel);
        if (at != direct.end()) return at->second;
        std::vector<fs::path> out;
        forEachInclude(root / rel, [&](size_t, bool quoted, const fs::path& named) {
            const fs::path target = resolveInclude(root, includeRoots, root / rel, quoted, named);
            if (!target.empty()) out.push_back(target);
        });
        return direct.emplace(rel, std::move(out)).first->second;
    };
    std::vector<std::string> out;
    const auto own = ownFiles(libraries, root);
    const auto files = own.find(library);
    // A library that is unknown or has no folder gives no findings.
    if (files == own.end()) return out;
    for (const auto& start : files->second) {
        // Breadth first, so that the chain reported is a shortest one.
        std::map<fs::path, fs::path> cameFrom{{start, fs::path()}};
        std::vector<fs::path> queue{start};
        // Goes by index because the queue grows inside the loop; for the same reason the path is
        // copied out of it.
        for (size_t next = 0; next < queue.size(); ++next) {
            const fs::path at = queue[next];
            // A start that lies in the folder itself is no finding, but another file there that it
            // includes is. The search ends at the first hit, so each start gives one line at most.
            if (at != start && isUnder(at, folder)) {
                std::vector<std::string> chain;
                for (fs::path p = at; !p.empty(); p = cameFrom[p])
                    chain.push_back(p.string());
                std::string text = start.string() + " reaches " + at.string() + " through";
                // The chain was built from the hit back to the start, so it is read in reverse,
                // without the start. If a.cpp includes b.h and that includes gui/c.h, the text is
                // "a.cpp reaches gui/c.h through b.h -> gui/c.h".
                for (auto c = chain.rbegin() + 1; c != chain.rend(); ++c)
                    text += (c == chain.rbegin() + 1 ? " " : " -> ") + *c;
                out.push_back(text);
                break;
            }
            for (const auto& included : includesOf(at))
                if (cameFrom.emplace(included, at).second) queue.push_back(included);
        }
    }
    return out;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace OV::LAYERS
