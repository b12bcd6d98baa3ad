// The packed store of the play list's entries, over several blocks: what goes in comes out,
// byte for byte and in order, through appends (one at a time and in runs, as a list file's
// block hands them on), erasures that repack the blocks, moves and clears, against a plain
// vector of strings doing the same.
#include "components/playlist/EntryStore.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

void ExpectSame(const EntryStore& store, const std::vector<std::string>& model, int step)
{
    ASSERT_EQ(store.Size(), model.size()) << "after step " << step;
    for (std::size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(store.At(i), model[i]) << "entry " << i << " after step " << step;
}

std::string RandomEntry(std::mt19937& random, int serial)
{
    std::string entry = "/v/" + std::to_string(serial) + "/";
    entry.append(random() % 200, static_cast<char>(random() % 256));
    return entry;
}

// Appends a run of random entries, each made longer by `padding` bytes, as views of one buffer
// that goes away afterwards: the store keeps copies.
void AppendRun(EntryStore& store, std::vector<std::string>& model, std::mt19937& random, int& serial, int lines,
               std::size_t padding)
{
    std::vector<std::string> added;
    for (int i = 0; i < lines; ++i)
        added.push_back(RandomEntry(random, serial++) + std::string(padding, 'p'));
    {
        const std::vector<std::string> buffer = added;
        const std::vector<std::string_view> run(buffer.begin(), buffer.end());
        store.Append(run, 0);
    }
    for (std::string& entry : added)
        model.push_back(std::move(entry));
}

TEST(EntryStore, KeepsEveryEntryThroughLongRunsOfEdits)
{
    EntryStore store;
    std::vector<std::string> model;
    std::mt19937 random(16);
    int serial = 0;
    for (int step = 0; step < 12; ++step) {
        switch (step % 4) {
        case 0:   // some megabytes of entries, an empty one and one bigger than a block
            for (int i = 0; i < 30000; ++i) {
                model.push_back(RandomEntry(random, serial++));
                store.Append(model.back(), i);
            }
            model.emplace_back();
            store.Append(model.back(), 0);
            model.push_back(std::string(5 << 20, static_cast<char>('a' + step)));
            store.Append(model.back(), 0);
            // Runs within the open block, and over several blocks.
            AppendRun(store, model, random, serial, 50, 0);
            AppendRun(store, model, random, serial, 2000, 1500);
            break;
        case 1:   // most of them erased, which packs the blocks again
            while (model.size() > 2000) {
                const std::size_t at = random() % model.size();
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
                store.Erase(at);
            }
            break;
        case 2:   // moved both ways
            for (int i = 0; i < 500; ++i) {
                const std::size_t from = random() % model.size(), to = random() % model.size();
                std::string entry = std::move(model[from]);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(from));
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(to), std::move(entry));
                store.Move(from, to);
            }
            break;
        case 3:
            if (step == 7) {
                model.clear();
                store.Clear();
            }
            break;
        }
        ExpectSame(store, model, step);
    }
}

} // namespace
