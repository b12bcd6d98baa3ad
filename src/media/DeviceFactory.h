#pragma once
// The seam through which a component gets its device. The component's rules never name a real
// device: the program installs the real makers where it starts, and tests install fakes in
// their place for as long as they need them.

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

template <class Device, class... Args>
class DeviceFactory {
public:
    using Maker = std::function<std::unique_ptr<Device>(Args...)>;

    // Every component made from now on gets its device from `maker`.
    static void Install(Maker maker) { Installed() = std::move(maker); }

    // A device from the installed maker, or null when the maker finds none. A component made
    // before any maker is installed is a mistake in the program, not a missing device.
    static std::unique_ptr<Device> Make(Args... args)
    {
        const Maker& maker = Installed();
        if (!maker)
            throw std::logic_error("no device maker is installed");
        return maker(args...);
    }

    // Installs a maker for its own lifetime and puts the one before it back afterwards.
    class Scoped {
    public:
        explicit Scoped(Maker maker) : previous(std::exchange(Installed(), std::move(maker))) {}
        ~Scoped() { Installed() = std::move(previous); }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        Maker previous;
    };

private:
    static Maker& Installed()
    {
        static Maker maker;
        return maker;
    }
};
