// Fuzzes the play list's packed entry store against a plain vector of strings: the input is a
// program of appends (of any size, empty ones and ones bigger than a block included), erasures,
// moves, clears and reservations, and after every step the store must hold what the vector
// holds, byte for byte and width for width.
#include "components/playlist/EntryStore.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

struct ModelEntry {
    std::string bytes;
    int width;
};

// Reads the program's bytes one at a time; zeros once they run out.
class Program {
public:
    Program(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool Done() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint32_t Number() { return static_cast<uint32_t>(Byte()) << 8 | Byte(); }
    std::string Bytes(std::size_t count)
    {
        std::string out;
        for (std::size_t i = 0; i < count && !Done(); ++i)
            out.push_back(static_cast<char>(Byte()));
        return out;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

void RequireSame(const EntryStore& store, const std::vector<ModelEntry>& model)
{
    Require(store.Size() == model.size());
    for (std::size_t i = 0; i < model.size(); ++i) {
        Require(store.At(i) == model[i].bytes);
        Require(store.Width(i) == model[i].width);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Program program(data, size);
    EntryStore store;
    std::vector<ModelEntry> model;
    // Bytes appended as long entries, capped so that comparing after every step stays quick.
    constexpr std::size_t kMostHeld = 3 << 20;
    std::size_t held = 0;
    while (!program.Done()) {
        switch (program.Byte() % 7) {
        case 0: {   // a short entry from the input
            std::string bytes = program.Bytes(program.Byte());
            const int width = static_cast<int>(program.Number());
            store.Append(bytes, width);
            model.push_back({std::move(bytes), width});
            break;
        }
        case 1: {   // a long entry, up to past one block of the store (1 MiB)
            const std::size_t length = static_cast<std::size_t>(program.Byte() % 48) * 65536 + program.Byte();
            if (held + length > kMostHeld)
                break;
            held += length;
            std::string bytes(length, static_cast<char>(program.Byte()));
            store.Append(bytes, -1);
            model.push_back({std::move(bytes), -1});
            break;
        }
        case 2:
            if (!model.empty()) {
                const std::size_t index = program.Number() % model.size();
                store.Erase(index);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(index));
            }
            break;
        case 3:
            if (!model.empty()) {
                const std::size_t from = program.Number() % model.size();
                const std::size_t to = program.Number() % model.size();
                store.Move(from, to);
                ModelEntry moved = std::move(model[from]);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(from));
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
            }
            break;
        case 4:
            if (program.Byte() % 8 == 0) {   // rarely: a clear empties everything
                store.Clear();
                model.clear();
            }
            break;
        case 5: {   // a run of short entries, as a list file's block hands them on
            std::vector<std::string> run(program.Byte() % 16);
            for (std::string& bytes : run)
                bytes = program.Bytes(program.Byte() % 32);
            const std::vector<std::string_view> views(run.begin(), run.end());
            store.Append(views, -1);
            for (std::string& bytes : run)
                model.push_back({std::move(bytes), -1});
            break;
        }
        case 6:
            if (!model.empty()) {
                const std::size_t index = program.Number() % model.size();
                const int width = static_cast<int>(program.Number());
                store.SetWidth(index, width);
                model[index].width = width;
            }
            break;
        }
        RequireSame(store, model);
    }
    return 0;
}
