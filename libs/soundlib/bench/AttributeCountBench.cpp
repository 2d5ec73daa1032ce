// The attribute search lists' recount after a click, on 100,000 sounds in 200 banks: the four lists
// (Bankname, Type, SubType, Mode) each count their values under the choices of the lists before them,
// one pass over its look-ahead table per list. A click on a bank changes the conditions of the three
// lists after it, so their look-ahead tables are filled anew; the goal is the tick after the click,
// under 250 ms. The statement counter shows the passes: a handful per list, not one per value.
#include "GeneratedLibrary.h"

#include "soundlib/Browser/AttributesListControl_SND.h"
#include "soundlib/SoundContent_SND.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace OV::SND::BENCH {
namespace {

Library& libraryOf200Banks() {
    static Library instance(200, true);
    return instance;
}

struct SearchLists {
    std::array<std::unique_ptr<SelectAttributesListControl>, 4> lists;

    explicit SearchLists(DBPresetMaster& master) {
        const std::array<const char*, 4> columns{"Bankname", "VP_Type", "VP_SubType", "VP_Mode"};
        for (size_t i = 0; i < lists.size(); ++i) {
            lists[i] = std::make_unique<SelectAttributesListControl>();
            lists[i]->setUp(&master, columns[i], columns[i],
                            i < 2 ? AttributesListControl::singleRow : AttributesListControl::severalRows);
            lists[i]->setCountsShown(true);
            for (size_t before = 0; before < i; ++before)
                lists[i]->addCondition(columns[before], lists[before]->valueGetter());
        }
        for (auto& list : lists)
            list->refresh(true);
    }
    void recount() {
        for (auto& list : lists)
            list->refresh(false);
    }
};

void BM_RecountAfterABankClick(benchmark::State& state) {
    setDisplayQueryNumKind(2);
    Library& library = libraryOf200Banks();
    SearchLists search(library.master);
    SelectAttributesListControl& banks = *search.lists[0];
    int64_t statements = 0;
    library.db->getVeskSQLite().setStatementTrace([&statements](const std::string&) { ++statements; });
    bool chosen = false;
    int64_t recounts = 0;
    for (auto _ : state) {
        // The click: bank 7 chosen, or unchosen again.
        chosen = !chosen;
        banks.setRowSelected(7, chosen);
        search.recount();
        ++recounts;
    }
    library.db->getVeskSQLite().setStatementTrace(nullptr);
    state.counters["statements per recount"] = double(statements) / double(recounts);
    state.counters["type rows"] = search.lists[1]->rowCount();
    state.counters["subtype rows"] = search.lists[2]->rowCount();
}
BENCHMARK(BM_RecountAfterABankClick)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace OV::SND::BENCH
