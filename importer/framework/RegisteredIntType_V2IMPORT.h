// Value tables of enumerated descriptors: each value with its display name (and an optional
// object it stands for), the smallest, largest and default value. Built once on first use and
// then only read, except the tables of index-selecting descriptors, which their owner rebuilds
// on the importer's owner thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace OV::V2IMPORT::DESC {

template <class V> class RegisteredIntType;

template <> class RegisteredIntType<int> {
public:
    struct Entry {
        std::string name;
        void* object = nullptr;
    };

    RegisteredIntType() = default;
    virtual ~RegisteredIntType() = default;

    // Stores the name under the value (replacing an earlier one). The first value makes the
    // table valid and is its minimum, maximum and default; later ones widen the range; isDefault
    // makes the value the default.
    void addValue(int value, const std::string& name, bool isDefault = false, void* object = nullptr) {
        entries_[value] = Entry{name, object};
        if (!valid_) {
            valid_ = true;
            min_ = max_ = default_ = value;
        } else {
            if (value < min_) min_ = value;
            if (value > max_) max_ = value;
        }
        if (isDefault) default_ = value;
    }

    // The display name of a value, or null when the table lacks it.
    const std::string* nameOf(int value) const {
        auto entry = entries_.find(value);
        return entry == entries_.end() ? nullptr : &entry->second.name;
    }
    const Entry* entryOf(int value) const {
        auto entry = entries_.find(value);
        return entry == entries_.end() ? nullptr : &entry->second;
    }
    // The first value, in ascending order, whose name is exactly the text.
    bool valueOf(const std::string& name, int& value) const {
        for (const auto& [key, entry] : entries_) {
            if (entry.name == name) {
                value = key;
                return true;
            }
        }
        return false;
    }
    bool contains(int value) const { return entries_.count(value) != 0; }

    bool isValid() const { return valid_; }
    int minimum() const { return min_; }
    int maximum() const { return max_; }
    int defaultValue() const { return default_; }
    std::size_t count() const { return entries_.size(); }
    const std::map<int, Entry>& entries() const { return entries_; }

    // Set by every table builder before it adds values; nothing reads it yet.
    bool prepared = false;

protected:
    void clearValues() {
        entries_.clear();
        valid_ = false;
        min_ = max_ = default_ = 0;
    }

private:
    bool valid_ = false;
    std::map<int, Entry> entries_;
    int min_ = 0;
    int max_ = 0;
    int default_ = 0;
};

} // namespace OV::V2IMPORT::DESC
