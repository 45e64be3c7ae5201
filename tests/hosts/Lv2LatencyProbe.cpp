// A minimal LV2 host that loads the bundle through lilv, as any LV2 host would, switches
// the quality parameter with patch:Set messages and prints what the plug-in writes to its
// latency port after each switch. Hosts read that port to compensate the plug-in's delay.
//
//   zr4_lv2_latency_probe URI RATE QUALITY...     (LV2_PATH must reach the bundle)
//
// Prints one line per QUALITY value: "quality Q: latency N". Exits non-zero with one line
// on stderr when the plug-in cannot be loaded or never writes its latency port.

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr uint32_t blockLength = 256;
constexpr uint32_t sequenceBytes = 8192;

// The URID map every LV2 host provides: a number per URI, stable for the process.
struct UridMap
{
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;

    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& self = *static_cast<UridMap*> (handle);
        const auto found = self.ids.find (uri);
        if (found != self.ids.end())
            return found->second;
        self.uris.emplace_back (uri);
        return self.ids[uri] = (LV2_URID) self.uris.size();
    }
    static const char* unmap (LV2_URID_Unmap_Handle handle, LV2_URID id)
    {
        auto& self = *static_cast<UridMap*> (handle);
        return id >= 1 && id <= self.uris.size() ? self.uris[id - 1].c_str() : nullptr;
    }
};

[[noreturn]] void fail (const std::string& why)
{
    std::fprintf (stderr, "zr4_lv2_latency_probe: %s\n", why.c_str());
    std::exit (1);
}

// One instance with every port connected to buffers of its own.
struct Host
{
    UridMap urids;
    LV2_URID_Map mapFeature { &urids, UridMap::map };
    LV2_URID_Unmap unmapFeature { &urids, UridMap::unmap };
    int32_t maxBlock = (int32_t) blockLength;
    int32_t seqSize = (int32_t) sequenceBytes;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapF { LV2_URID__map, &mapFeature };
    LV2_Feature unmapF { LV2_URID__unmap, &unmapFeature };
    LV2_Feature optionsF { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedF { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[5] = { &mapF, &unmapF, &optionsF, &boundedF, nullptr };

    std::vector<std::vector<float>> audio;
    std::vector<float> controls;
    alignas (8) uint8_t input[sequenceBytes] {};
    alignas (8) uint8_t output[sequenceBytes] {};
    uint32_t inputPort = UINT32_MAX, outputPort = UINT32_MAX, latencyPort = UINT32_MAX;
    LilvInstance* instance = nullptr;
    LV2_Atom_Forge forge {};

    void prepareOptions()
    {
        const auto intType = UridMap::map (&urids, LV2_ATOM__Int);
        const auto add = [&] (const char* key, int32_t* value) {
            options.push_back (
                { LV2_OPTIONS_INSTANCE, 0, UridMap::map (&urids, key), sizeof (int32_t), intType, value });
        };
        add (LV2_BUF_SIZE__maxBlockLength, &maxBlock);
        add (LV2_BUF_SIZE__minBlockLength, &maxBlock);
        add (LV2_BUF_SIZE__nominalBlockLength, &maxBlock);
        add (LV2_BUF_SIZE__sequenceSize, &seqSize);
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
        optionsF.data = options.data();
    }

    void connectPorts (LilvWorld* world, const LilvPlugin* plugin)
    {
        const auto n = lilv_plugin_get_num_ports (plugin);
        audio.assign (n, std::vector<float> (blockLength, 0.0f));
        controls.assign (n, 0.0f);
        LilvNode* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
        LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
        LilvNode* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
        LilvNode* reportsLatency = lilv_new_uri (world, LV2_CORE__reportsLatency);
        for (uint32_t i = 0; i < n; ++i)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, i);
            const bool isInput = lilv_port_is_a (plugin, port, inputClass);
            if (lilv_port_is_a (plugin, port, audioClass))
                lilv_instance_connect_port (instance, i, audio[i].data());
            else if (lilv_port_is_a (plugin, port, atomClass))
            {
                (isInput ? inputPort : outputPort) = i;
                lilv_instance_connect_port (instance, i, isInput ? input : output);
            }
            else
            {
                if (lilv_port_has_property (plugin, port, reportsLatency))
                    latencyPort = i;
                controls[i] = isInput ? 1.0f : NAN; // "enabled" on, free-wheeling off is 0 below
                const auto* symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
                if (std::strcmp (symbol, "freeWheeling") == 0)
                    controls[i] = 0.0f;
                lilv_instance_connect_port (instance, i, &controls[i]);
            }
        }
        for (auto* node : { audioClass, atomClass, inputClass, reportsLatency })
            lilv_node_free (node);
        if (inputPort == UINT32_MAX || latencyPort == UINT32_MAX)
            fail ("the plug-in has no atom input or no latency port");
    }

    // The input sequence for the next block: empty, or one patch:Set of the parameter.
    void queue (const char* parameterUri, const float* value)
    {
        lv2_atom_forge_init (&forge, &mapFeature);
        lv2_atom_forge_set_buffer (&forge, input, sizeof (input));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        if (value != nullptr)
        {
            lv2_atom_forge_frame_time (&forge, 0);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object (&forge, &object, 0, UridMap::map (&urids, LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, UridMap::map (&urids, LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, UridMap::map (&urids, parameterUri));
            lv2_atom_forge_key (&forge, UridMap::map (&urids, LV2_PATCH__value));
            lv2_atom_forge_float (&forge, *value);
            lv2_atom_forge_pop (&forge, &object);
        }
        lv2_atom_forge_pop (&forge, &sequence);
    }

    // One block at the pace of real time, so the plug-in's own message thread keeps up.
    void runBlock()
    {
        auto* out = reinterpret_cast<LV2_Atom*> (output);
        out->type = 0;
        out->size = sizeof (output) - sizeof (LV2_Atom);
        lilv_instance_run (instance, blockLength);
        queue (nullptr, nullptr);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    float latency() const { return controls[latencyPort]; }
};

// Blocks until the latency port has shown one value for half a second, or three seconds
// have passed; gives the last value read.
float settledLatency (Host& host)
{
    float last = host.latency();
    auto since = std::chrono::steady_clock::now();
    const auto start = since;
    for (;;)
    {
        host.runBlock();
        const auto now = std::chrono::steady_clock::now();
        // Any change of the port's value, exactly; two NaNs are no change.
        if (! std::equal_to<float>() (host.latency(), last) && ! (std::isnan (host.latency()) && std::isnan (last)))
        {
            last = host.latency();
            since = now;
        }
        if (now - since > std::chrono::milliseconds (500) || now - start > std::chrono::seconds (3))
            return last;
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
        fail ("usage: zr4_lv2_latency_probe URI RATE QUALITY...");
    const std::string uri = argv[1];
    const double rate = std::atof (argv[2]);

    LilvWorld* world = lilv_world_new();
    lilv_world_load_all (world);
    LilvNode* uriNode = lilv_new_uri (world, uri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
    if (plugin == nullptr)
        fail ("no plug-in " + uri + " on LV2_PATH");

    static Host host; // large buffers: not on the stack
    host.prepareOptions();
    host.instance = lilv_plugin_instantiate (plugin, rate, host.features);
    if (host.instance == nullptr)
        fail ("the plug-in did not instantiate");
    host.connectPorts (world, plugin);
    host.queue (nullptr, nullptr);
    lilv_instance_activate (host.instance);

    const auto parameterUri = uri + ":quality";
    int status = 0;
    for (int i = 3; i < argc; ++i)
    {
        const float quality = (float) std::atof (argv[i]);
        host.queue (parameterUri.c_str(), &quality);
        const float latency = settledLatency (host);
        if (std::isnan (latency))
        {
            std::fprintf (stderr, "zr4_lv2_latency_probe: the latency port was never written\n");
            status = 1;
            break;
        }
        std::printf ("quality %g: latency %g\n", quality, latency);
        std::fflush (stdout);
    }

    lilv_instance_deactivate (host.instance);
    lilv_instance_free (host.instance);
    lilv_node_free (uriNode);
    lilv_world_free (world);
    return status;
}
