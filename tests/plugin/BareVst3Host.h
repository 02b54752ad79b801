// A bare VST3 host around the built bundle that notes every call the plug-in makes into it, and in
// which of the host's steps: tests see exactly what a host meets, without JUCE's hosting between.
#pragma once

#include "HostedGlimmerode.h"
#include "Vst3Interfaces.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace glimmerode::hosting::bare
{
using namespace Steinberg;


inline bool sameInterface (const TUID a, const FUID& b)
{
    return FUnknownPrivate::iidEqual (a, b.toTUID());
}

// Plain objects that live longer than the plug-in; their reference counts do not matter.
template <typename Interface>
struct StaticObject : Interface
{
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override
    {
        if (sameInterface (wanted, FUnknown::iid) || sameInterface (wanted, Interface::iid))
        {
            *obj = static_cast<Interface*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
};

struct HostApplication : StaticObject<Vst::IHostApplication>
{
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const std::u16string text = u"Glimmerode test host";
        std::memcpy (name, text.c_str(), (text.size() + 1) * sizeof (char16_t));
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kNotImplemented;
    }
};

// Every call back into the host, with the host's step it happened in and whether it came on the
// host's own thread (a call inside the host's step) or on another one. Until a host gives the
// plug-in a run loop, a JUCE plug-in on Linux runs its messages on a thread of its own.
struct RecordingComponentHandler : StaticObject<Vst::IComponentHandler>
{
    struct Call
    {
        std::string step;
        std::string what;
        Vst::ParamID id = 0;
        double value = 0.0;
        int32 flags = 0;
        bool onHostThread = true;
    };

    tresult PLUGIN_API beginEdit (Vst::ParamID id) override { return note ("beginEdit", id, 0.0, 0); }
    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override { return note ("performEdit", id, value, 0); }
    tresult PLUGIN_API endEdit (Vst::ParamID id) override { return note ("endEdit", id, 0.0, 0); }
    tresult PLUGIN_API restartComponent (int32 flags) override { return note ("restartComponent", 0, 0.0, flags); }

    tresult note (const char* what, Vst::ParamID id, double value, int32 flags)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        calls.push_back ({ step, what, id, value, flags, std::this_thread::get_id() == hostThread });
        return kResultOk;
    }

    void setStep (std::string newStep)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        step = std::move (newStep);
    }

    // The calls made from inside this step of the host, on its own thread.
    std::vector<Call> callsIn (const std::string& wanted) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        std::vector<Call> found;
        for (const auto& c : calls)
            if (c.step == wanted && c.onHostThread)
                found.push_back (c);
        return found;
    }

    // The calls that reached the host outside the given steps while it took them and the step
    // after them: on the plug-in's own thread meanwhile, or on the host's thread afterwards.
    std::vector<Call> callsOutside (const std::vector<std::string>& steps, const std::string& after) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        std::vector<Call> found;
        for (const auto& c : calls)
            if (c.step == after || (! c.onHostThread && std::find (steps.begin(), steps.end(), c.step) != steps.end()))
                found.push_back (c);
        return found;
    }

private:
    mutable std::mutex mutex;
    std::string step = "load";
    std::vector<Call> calls;
    const std::thread::id hostThread = std::this_thread::get_id();
};

struct MemoryStream : StaticObject<IBStream>
{
    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto available = (int64) bytes.getSize() - position;
        const auto n = (int32) std::max<int64> (0, std::min<int64> (numBytes, available));
        if (n > 0)
            std::memcpy (buffer, static_cast<const char*> (bytes.getData()) + position, (size_t) n);
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = n;
        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if ((size_t) (position + numBytes) > bytes.getSize())
            bytes.setSize ((size_t) (position + numBytes), true);
        std::memcpy (static_cast<char*> (bytes.getData()) + position, buffer, (size_t) numBytes);
        position += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) bytes.getSize();
        position = std::max<int64> (0, base + pos);
        if (result != nullptr)
            *result = position;
        return kResultOk;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        *pos = position;
        return kResultOk;
    }

    juce::MemoryBlock bytes;
    int64 position = 0;
};

using GetFactory = IPluginFactory* (PLUGIN_API*)();
using ModuleEntryFunction = bool (*) (void*);
using ModuleExitFunction = bool (*)();

// One plug-in instance made the way a VST3 host makes it: component and controller from the
// bundle's factory, connected to each other, with this host's component handler.
class BareVst3Host
{
public:
    BareVst3Host()
    {
        const auto library = glimmerode::hosting::builtBundle().getChildFile ("Contents/x86_64-linux/Glimmerode.so");
        module = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
        {
            error = "dlopen failed: " + std::string (dlerror());
            return;
        }

        auto entry = reinterpret_cast<ModuleEntryFunction> (dlsym (module, "ModuleEntry"));
        auto getFactory = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));
        if (entry == nullptr || getFactory == nullptr || ! entry (module))
        {
            error = "the bundle has no working module entry or factory";
            return;
        }
        entered = true;

        factory = getFactory();
        for (int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
        {
            PClassInfo info {};
            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
        }
        if (component == nullptr || component->initialize (&application) != kResultOk)
        {
            error = "no audio component";
            return;
        }

        TUID controllerClass {};
        if (component->getControllerClassId (controllerClass) != kResultOk
            || factory->createInstance (controllerClass, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) != kResultOk
            || controller == nullptr || controller->initialize (&application) != kResultOk)
        {
            error = "no edit controller";
            return;
        }

        component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentPoint));
        controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerPoint));
        if (componentPoint == nullptr || controllerPoint == nullptr)
        {
            error = "component and controller cannot be connected";
            return;
        }
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
        controller->setComponentHandler (&handler);
    }

    ~BareVst3Host()
    {
        if (controller != nullptr)
            controller->setComponentHandler (nullptr);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        for (FUnknown* o : { static_cast<FUnknown*> (componentPoint), static_cast<FUnknown*> (controllerPoint) })
            if (o != nullptr)
                o->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
        if (factory != nullptr)
            factory->release();
        if (entered)
            if (auto exitModule = reinterpret_cast<ModuleExitFunction> (dlsym (module, "ModuleExit")))
                exitModule();
        if (module != nullptr)
            dlclose (module);
    }

    bool ready() const { return error.empty(); }

    /** The controller's editor view, as a host asks for it before it opens the plug-in's window;
        the caller releases it. */
    IPlugView* createEditorView() { return controller->createView (Vst::ViewType::kEditor); }

    juce::MemoryBlock componentState()
    {
        MemoryStream stream;
        component->getState (&stream);
        return stream.bytes;
    }

    // A host restoring a preset or a project: the component's state, then the same stream to the
    // controller, as one step of its own.
    void restore (const juce::MemoryBlock& state)
    {
        MemoryStream stream;
        stream.bytes = state;
        handler.setStep ("component setState");
        component->setState (&stream);
        stream.position = 0;
        handler.setStep ("controller setComponentState");
        controller->setComponentState (&stream);
        handler.setStep ("after the restore");
    }

    // The host's id of the plug-in's parameter with this JUCE id.
    Vst::ParamID idOf (const juce::String& juceId) const
    {
        return (Vst::ParamID) glimmerode::hosting::vst3ParameterIdFor (juceId).getLargeIntValue();
    }

    double hostValue (int mappedIndex) const { return controller->getParamNormalized (idOf ("mappedParam" + juce::String (mappedIndex))); }

    double defaultValue (Vst::ParamID id) const
    {
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            if (controller->getParameterInfo (i, info) == kResultOk && info.id == id)
                return info.defaultNormalizedValue;
        }
        return -1.0;
    }

    juce::String title (int mappedIndex) const
    {
        const auto id = idOf ("mappedParam" + juce::String (mappedIndex));
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            if (controller->getParameterInfo (i, info) == kResultOk && info.id == id)
                return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title)));
        }
        return {};
    }

    RecordingComponentHandler handler;
    std::string error;

private:
    HostApplication application;
    void* module = nullptr;
    bool entered = false;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
};
} // namespace glimmerode::hosting::bare
