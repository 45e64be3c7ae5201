// The A/B settings as a host meets them: through getStateInformation / setStateInformation,
// programs chosen through setCurrentProgram and the gestures a switch makes, heard by a
// listener on the host's side.
#include "state/SavedStateSeeds.h"
#include "state/StateChunk.h"
#include "state/StateTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace zr::statetest;

namespace
{
using Slot = zr::ComparisonSlots::Slot;

// The edits of one setting, as plain values a user sets.
struct Edit
{
    const char* id;
    float value;
};
const Edit settingA[] { { "drive2", 7.5f }, { "shape1", 3.0f }, { "xover2", 1234.0f }, { "mute3", 1.0f } };
const Edit settingB[] { { "drive2", -3.0f }, { "shape1", 4.0f }, { "xover2", 500.0f }, { "output", -4.5f } };

// The value each setting leaves on a parameter: its edit, else the default.
float expectedOf (const Edit (&edits)[4], const char* id, float otherwise)
{
    for (const auto& e : edits)
        if (juce::String (e.id) == id)
            return e.value;
    return otherwise;
}

void apply (zr::ZR4Processor& p, const Edit (&edits)[4])
{
    for (const auto& e : edits)
        setRaw (p, e.id, e.value);
}

void expectSetting (zr::ZR4Processor& p, const Edit (&edits)[4], const char* what)
{
    // Every parameter either setting edits, with its default (both move xover2).
    const struct
    {
        const char* id;
        float fresh;
    } checked[] { { "drive2", 0.0f }, { "shape1", 0.0f }, { "xover2", 0.0f }, { "mute3", 0.0f }, { "output", 0.0f } };
    for (const auto& c : checked)
    {
        const auto wanted = expectedOf (edits, c.id, c.fresh);
        EXPECT_NEAR (raw (p, c.id), wanted, std::abs (wanted) * 1e-5f + 1e-6f) << what << ": " << c.id;
    }
}

// Gestures and changes the host hears, by parameter index.
struct GestureLog : juce::AudioProcessorListener
{
    std::map<int, int> begun, ended, changed;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float) override { ++changed[i]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override { ++begun[i]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override { ++ended[i]; }
};

int indexOf (zr::ZR4Processor& p, const char* id) { return p.apvts.getParameter (id)->getParameterIndex(); }
} // namespace

TEST (Comparison, BothSlotsSurviveASaveAndRestoreExactlyWhicheverPlays)
{
    for (const auto playing : { Slot::a, Slot::b })
    {
        SCOPED_TRACE (playing == Slot::a ? "A playing" : "B playing");
        zr::ZR4Processor source;
        apply (source, settingA);
        source.comparison().switchSlots();
        apply (source, settingB);
        setRaw (source, "quality", 1.0f);
        if (playing == Slot::a)
            source.comparison().switchSlots();
        const auto block = save (source);

        zr::ZR4Processor target;
        target.setCurrentProgram (9); // something of its own in both slots first
        target.comparison().switchSlots();
        target.setCurrentProgram (12);
        restore (target, block);
        EXPECT_EQ (target.comparison().current(), playing);
        expectSetting (target, playing == Slot::a ? settingA : settingB, "playing");
        EXPECT_EQ (raw (target, "quality"), 1.0f);
        EXPECT_EQ (save (target), block) << "the restored instance saves what it was given";

        target.comparison().switchSlots();
        expectSetting (target, playing == Slot::a ? settingB : settingA, "the other");
        EXPECT_EQ (raw (target, "quality"), 1.0f) << "the quality mode is no slot's";
        target.comparison().switchSlots();
        EXPECT_EQ (save (target), block) << "switched there and back, nothing drifts";
    }
}

TEST (Comparison, AStateFromBeforeTheSlotsLoadsIntoAWithBTheSame)
{
    // Saved before the slots existed: no slot attribute, no OTHER elements.
    const std::string old = R"(<?xml version="1.0" encoding="UTF-8"?> <ZR4 program="14" spectrum="Off">)"
                            R"(<PARAM id="drive2" value="7.5"/>)"
                            R"(<PARAM id="shape1" value="3.0"/>)"
                            R"(<PARAM id="xover2" value="1234.0"/>)"
                            R"(<PARAM id="mute3" value="1.0"/>)"
                            R"(</ZR4>)";
    zr::ZR4Processor p;
    apply (p, settingB);
    p.comparison().switchSlots(); // B playing, both slots holding something else
    restore (p, rawEnvelope (old));
    EXPECT_EQ (p.comparison().current(), Slot::a);
    expectSetting (p, settingA, "A");

    GestureLog host;
    p.addListener (&host);
    p.comparison().switchSlots();
    p.removeListener (&host);
    EXPECT_EQ (p.comparison().current(), Slot::b);
    expectSetting (p, settingA, "B, the same as A");
    EXPECT_TRUE (host.begun.empty()) << "nothing differs, so no gesture";
}

TEST (Comparison, AProgramLoadsIntoThePlayingSlotOnly)
{
    zr::ZR4Processor p;
    apply (p, settingA);
    p.comparison().switchSlots();
    p.setCurrentProgram (3); // "Drums Of Doom" into B
    p.comparison().switchSlots();
    EXPECT_EQ (p.comparison().current(), Slot::a);
    expectSetting (p, settingA, "A, untouched by the program");

    p.comparison().switchSlots();
    EXPECT_EQ (p.comparison().current(), Slot::b);
    EXPECT_EQ (raw (p, "drive1"), 20.0f);
    EXPECT_NEAR (raw (p, "drive3"), 0.33f, 1e-6f);
    EXPECT_NEAR (raw (p, "xover2"), 4074.0f, 0.05f);
    EXPECT_EQ (raw (p, "input"), 20.0f);
    EXPECT_EQ (raw (p, "output"), -25.8f);
    EXPECT_EQ (raw (p, "shape4"), 1.0f); // Tape
    EXPECT_EQ (raw (p, "mute3"), 0.0f);
}

TEST (Comparison, ASwitchIsOneGesturePerParameterThatDiffersAndLeavesTheUsersSettings)
{
    zr::ZR4Processor p;
    apply (p, settingA);
    p.comparison().switchSlots();
    apply (p, settingB);
    setRaw (p, "quality", 1.0f);
    setRaw (p, "delta", 1.0f);

    GestureLog host;
    p.addListener (&host);
    p.comparison().switchSlots();
    p.removeListener (&host);

    // B differs from A in drive2, shape1, xover2, mute3 and output: one gesture each.
    const std::map<int, int> once { { indexOf (p, "drive2"), 1 },
                                    { indexOf (p, "shape1"), 1 },
                                    { indexOf (p, "xover2"), 1 },
                                    { indexOf (p, "mute3"), 1 },
                                    { indexOf (p, "output"), 1 } };
    EXPECT_EQ (host.begun, once);
    EXPECT_EQ (host.ended, once);
    EXPECT_EQ (host.changed, once);
    expectSetting (p, settingA, "A again");
    EXPECT_EQ (raw (p, "quality"), 1.0f);
    EXPECT_EQ (raw (p, "delta"), 1.0f);
    EXPECT_EQ (raw (p, "bypass"), 0.0f);
}

TEST (Comparison, TheSlotsInTheSavedGrammarAndWhatNoSaveWrites)
{
    const auto& seeds = zr::test::savedStateSeeds();
    const auto& slots = seeds.back();
    ASSERT_STREQ (slots.version, "slots");
    zr::ZR4Processor p;
    restore (p, rawEnvelope (slots.document));
    EXPECT_EQ (p.comparison().current(), Slot::b);
    EXPECT_EQ (raw (p, "drive2"), 7.5f);
    p.comparison().switchSlots();
    EXPECT_EQ (raw (p, "drive2"), -3.0f);
    EXPECT_EQ (raw (p, "shape1"), 4.0f);
    EXPECT_EQ (raw (p, "mute3"), 0.0f);
    EXPECT_EQ (raw (p, "output"), -4.5f);
    EXPECT_NEAR (raw (p, "xover2"), 500.0f, 0.01f);

    // Kept as no save writes it: a slot not A or B plays A; an OTHER value that is no number,
    // out of range or for a parameter no slot holds leaves the playing slot's value there.
    const std::string head = R"(<ZR4 program="0" slot="C">)";
    zr::ZR4Processor odd;
    restore (odd, rawEnvelope (head + param ("drive2", "7.5") + R"(<OTHER id="drive2" value="x"/>)"
                               + R"(<OTHER id="level1" value="99"/>)" + R"(<OTHER id="quality" value="1"/>)"
                               + R"(<OTHER id="drive2" value="-5"/>)" + "</ZR4>"));
    EXPECT_EQ (odd.comparison().current(), Slot::a);
    odd.comparison().switchSlots();
    EXPECT_EQ (raw (odd, "drive2"), 7.5f) << "only the first OTHER of a parameter counts";
    EXPECT_EQ (raw (odd, "level1"), 18.0f) << "clamped to the range";
    EXPECT_EQ (raw (odd, "quality"), 0.0f);

    // The scanner takes the slot once and OTHER as it takes PARAM, nothing more.
    const auto accepts = [] (const std::string& text) {
        return zr::StateChunk::scanSavedDocument (text.c_str(), 2).accepted;
    };
    EXPECT_TRUE (accepts (R"(<ZR4 slot="B"><OTHER id="drive1" value="1"/></ZR4>)"));
    EXPECT_FALSE (accepts (R"(<ZR4 slot="B" slot="A"/>)"));
    EXPECT_FALSE (accepts (R"(<ZR4><OTHER id="drive1" value="1" slot="A"/></ZR4>)"));
    EXPECT_FALSE (accepts (R"(<ZR4><OTHER value="1"/></ZR4>)"));
    EXPECT_FALSE (accepts (R"(<ZR4><OTHERS id="drive1"/></ZR4>)"));
    EXPECT_FALSE (accepts (R"(<ZR4><OTHER id="drive1"><PARAM id="drive2"/></OTHER></ZR4>)"));
}
