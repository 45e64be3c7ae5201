// A minimal LV2 host that loads the bundle through lilv, as any LV2 host would, switches
// the quality parameter with patch:Set messages and prints what the plug-in writes to its
// latency port after each switch. Hosts read that port to compensate the plug-in's delay.
//
//   zr4_lv2_latency_probe URI RATE QUALITY...     (LV2_PATH must reach the bundle)
//   zr4_lv2_latency_probe --offline URI RATE QUALITY
//
// Prints one line per QUALITY value: "quality Q: latency N". Exits non-zero with one line
// on stderr when the plug-in cannot be loaded or never writes its latency port.
//
// With --offline it runs as fast as it can, free-wheeling, as an offline export does, with
// the quality mode QUALITY: a click train through the clean band sum switched to the other
// mode and back, then bypassed through the "enabled" port and back under two sines; it
// checks every block's clicks against the latency the port shows after that block, the
// bypassed output against the input delayed by that latency, sample for sample, that no
// toggle steps beyond the signals' own steps plus 0.01, and that a click played just
// before the bypass never comes out after it. Prints one line of findings; exits non-zero
// on the first fault.

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <algorithm>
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
    std::vector<uint32_t> audioIn, audioOut;
    std::vector<float> controls;
    uint32_t enabledPort = UINT32_MAX, freeWheelingPort = UINT32_MAX;
    alignas (8) uint8_t input[sequenceBytes] {};
    alignas (8) uint8_t output[sequenceBytes] {};
    uint32_t inputPort = UINT32_MAX, outputPort = UINT32_MAX, latencyPort = UINT32_MAX;
    LilvInstance* instance = nullptr;
    double sampleRate = 48000.0;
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
            {
                lilv_instance_connect_port (instance, i, audio[i].data());
                (isInput ? audioIn : audioOut).push_back (i);
            }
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
                    controls[i] = 0.0f, freeWheelingPort = i;
                if (std::strcmp (symbol, "enabled") == 0)
                    enabledPort = i;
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
        if (value == nullptr)
            queueAll ({});
        else
            queueAll ({ { parameterUri, *value } });
    }

    // The input sequence for the next block: one patch:Set per parameter given.
    void queueAll (const std::vector<std::pair<std::string, float>>& sets)
    {
        lv2_atom_forge_init (&forge, &mapFeature);
        lv2_atom_forge_set_buffer (&forge, input, sizeof (input));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        for (const auto& [parameterUriString, plainValue] : sets)
        {
            const auto* parameterUri = parameterUriString.c_str();
            const auto* value = &plainValue;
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

    // One block at the pace of real time, so the plug-in's own message thread keeps up,
    // or as fast as it goes.
    void runBlock (bool paced = true)
    {
        auto* out = reinterpret_cast<LV2_Atom*> (output);
        out->type = 0;
        out->size = sizeof (output) - sizeof (LV2_Atom);
        lilv_instance_run (instance, blockLength);
        queue (nullptr, nullptr);
        if (paced)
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

[[noreturn]] void fault (const std::string& what)
{
    std::fprintf (stderr, "zr4_lv2_latency_probe --offline: %s\n", what.c_str());
    std::exit (1);
}

// The offline run (see the top of the file); returns its findings in one line.
std::string runOffline (Host& host, const std::string& uri, float quality)
{
    if (host.freeWheelingPort == UINT32_MAX || host.enabledPort == UINT32_MAX || host.audioIn.size() != 2
        || host.audioOut.size() != 2)
        fault ("the plug-in lacks a free-wheeling or enabled port, or stereo audio");
    host.controls[host.freeWheelingPort] = 1.0f;
    const auto set = [&] (const char* id, float value) {
        return std::pair<std::string, float> { uri + ":" + id, value };
    };
    host.queueAll ({ set ("xover1", 30.0f), set ("xover2", 100.0f), set ("xover3", 300.0f), set ("mix", 0.0f),
                     set ("quality", quality) });

    float* in[2] { host.audio[host.audioIn[0]].data(), host.audio[host.audioIn[1]].data() };
    const float* out[2] { host.audio[host.audioOut[0]].data(), host.audio[host.audioOut[1]].data() };
    long position = 0;
    char line[256];

    // A click train through the clean band sum, switched to the other mode and back.
    constexpr int clickEvery = 97, switchAt = 100, backAt = 1100;
    int startLatency = -1, otherLatency = -1, firstHeardOther = -1;
    for (int b = 0; b < 2000; ++b, position += blockLength)
    {
        if (b == switchAt || b == backAt)
            host.queueAll ({ set ("quality", b == switchAt ? 1.0f - quality : quality) });
        for (uint32_t i = 0; i < blockLength; ++i)
            in[0][i] = in[1][i] = (position + i) % clickEvery == 0 ? 0.5f : 0.0f;
        host.runBlock (false);
        const auto latency = (long) host.latency();
        startLatency = b == switchAt - 1 ? (int) latency : startLatency;
        for (uint32_t i = 0; i < blockLength; ++i)
            for (int ch = 0; ch < 2; ++ch)
                if (std::abs (out[ch][i]) > 0.3f)
                {
                    if ((position + i - latency) % clickEvery != 0)
                        fault ("block " + std::to_string (b) + " carries a click "
                               + std::to_string ((position + i - latency) % clickEvery)
                               + " samples off the latency its port shows, " + std::to_string (latency));
                    if (b > switchAt && b < backAt && latency != startLatency && firstHeardOther < 0)
                        firstHeardOther = b, otherLatency = (int) latency;
                }
    }
    if (firstHeardOther < 0)
        fault ("the other mode was never heard with a latency of its own");
    if ((int) host.latency() != startLatency)
        fault ("the latency did not come back");
    std::snprintf (line, sizeof (line),
                   "latency %d, the other mode first heard %d blocks after the switch with latency %d", startLatency,
                   firstHeardOther - switchAt, otherLatency);
    std::string findings = line;

    // Two sines through driven bands, bypassed through the enabled port and back twice, a
    // click 30 samples before the first bypass.
    host.queueAll ({ set ("mix", 100.0f), set ("drive1", 12.0f), set ("drive2", 12.0f), set ("drive3", 12.0f),
                     set ("drive4", 12.0f) });
    std::vector<float> input[2], output[2];
    std::vector<long> latencyOf;
    constexpr double pi = 3.14159265358979323846;
    const auto rate = (double) host.sampleRate;
    for (int b = 0; b < 800; ++b, position += blockLength)
    {
        host.controls[host.enabledPort] = (b >= 200 && b < 400) || (b >= 500 && b < 600) ? 0.0f : 1.0f;
        for (uint32_t i = 0; i < blockLength; ++i)
        {
            const auto n = (double) (b * (int) blockLength + (int) i);
            in[0][i] = (float) (0.5 * std::sin (2.0 * pi * 701.0 * n / rate));
            in[1][i] = (float) (0.3 * std::sin (2.0 * pi * 1130.0 * n / rate + 1.0));
            if (b * (int) blockLength + (int) i == 200 * (int) blockLength - 30)
                in[0][i] += 0.4f, in[1][i] -= 0.4f;
        }
        for (int ch = 0; ch < 2; ++ch)
            input[ch].insert (input[ch].end(), in[ch], in[ch] + blockLength);
        host.runBlock (false);
        for (int ch = 0; ch < 2; ++ch)
            output[ch].insert (output[ch].end(), out[ch], out[ch] + blockLength);
        latencyOf.push_back ((long) host.latency());
    }
    const auto step = [] (const std::vector<float>& x, size_t from, size_t to) {
        float largest = 0.0f;
        for (auto i = from; i < to; ++i)
            largest = std::max (largest, std::abs (x[i] - x[i - 1]));
        return largest;
    };
    const auto at = [] (int block) { return (size_t) block * blockLength; };
    float worstExcess = -1.0f;
    for (int ch = 0; ch < 2; ++ch)
    {
        for (auto i = at (230); i < at (400); ++i)
            if (! std::equal_to<float>() (output[ch][i], input[ch][i - (size_t) latencyOf[i / blockLength]]))
                fault ("bypassed, channel " + std::to_string (ch) + " sample " + std::to_string (i)
                       + " is not the input delayed by the latency port's "
                       + std::to_string (latencyOf[i / blockLength]));
        const auto own = std::max (step (output[ch], at (100), at (199)), step (input[ch], at (210), at (390)));
        const auto seen = step (output[ch], at (380), at (800));
        if (seen > own + 0.01f)
            fault ("channel " + std::to_string (ch) + " steps " + std::to_string (seen)
                   + " where its signals' own steps are " + std::to_string (own)
                   + " (a toggle's click, or the click before the bypass come back)");
        worstExcess = std::max (worstExcess, seen - own);
    }
    std::snprintf (
        line, sizeof (line),
        "; bypassed exactly the input at the port's latency %ld; toggles step at most %+.4f beyond the signals' own",
        latencyOf[300], (double) worstExcess);
    return findings + line;
}
} // namespace

int main (int argc, char** argv)
{
    const bool offline = argc > 1 && std::strcmp (argv[1], "--offline") == 0;
    if (offline)
        ++argv, --argc;
    if (argc < 4)
        fail ("usage: zr4_lv2_latency_probe [--offline] URI RATE QUALITY...");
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
    host.sampleRate = rate;

    if (offline)
    {
        const auto findings = runOffline (host, uri, (float) std::atof (argv[3]));
        std::printf ("offline, quality %s: %s\n", argv[3], findings.c_str());
        lilv_instance_deactivate (host.instance);
        lilv_instance_free (host.instance);
        lilv_node_free (uriNode);
        lilv_world_free (world);
        return 0;
    }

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
