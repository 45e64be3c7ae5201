/*
 * Holds the factory programs as a table of records and turns a record into two forms: a list of
 * parameter writes, and settings for the engine. Both take edges, drives, levels, gains and shape
 * from the same record and fill in what it lacks, with solo and mute off and mixes at 100 %. The
 * two functions do not call each other, so a change to what a program means has to be made in
 * both.
 */
#include "state/FactoryPresets.h"

namespace zr
{
// clang-format off
const std::array<FactoryPreset, numFactoryPresets> factoryPresets {{
    //  name                drive 1..4                       low cut, xover 1..3, high cut             level 1..4                  input   output  shape
    { "Init",            {  0.0f,   0.0f,   0.0f,   0.0f  }, defaultEdgesHz,                                 {  0.0f,  0.0f,  0.0f,  0.0f },   0.0f,   0.0f, ShapeModel::tube },
    { "Drum Smasher",    { 17.67f, 12.0f,   0.0f,  20.0f  }, {  25.0f,  96.0f, 4046.0f, 6459.0f, 13028.0f }, { 12.0f, 12.0f,-12.0f,  4.5f },   4.0f, -23.3f, ShapeModel::tube },
    { "Analog Drums",    { 20.0f,  13.0f,  13.0f,  20.0f  }, { 188.0f,1849.0f, 2938.0f, 4930.0f,  8975.0f }, { 12.0f, 12.0f, 12.0f, 12.0f },  -2.0f, -16.3f, ShapeModel::tape },
    { "Drums Of Doom",   { 20.0f,  10.67f,  0.33f,  5.33f }, {  25.0f, 233.0f, 4074.0f, 5649.0f, 13878.0f }, { 12.0f, 12.0f,  0.0f,  7.0f },  20.0f, -25.8f, ShapeModel::tape },
    { "Drum Squeeze",    { 20.0f,  10.67f,  0.33f, 20.0f  }, {  25.0f, 233.0f, 2119.0f, 5649.0f, 13878.0f }, {-12.0f, 12.0f, 12.0f,-12.0f },  16.0f, -20.5f, ShapeModel::transistor },
    { "Tightener",       { 20.0f,   7.67f, 14.0f,   6.33f }, {  60.0f,  95.0f,  753.0f, 4930.0f, 13878.0f }, {  6.0f,  8.5f, 12.0f, 12.0f },   1.0f, -14.2f, ShapeModel::transistor },
    { "Grunge Chord",    {  0.0f,   0.0f,   0.0f,  -0.33f }, {  55.0f, 500.0f, 1044.0f, 2007.0f, 22000.0f }, { 12.0f, 12.0f, 12.0f, 12.0f },  20.0f, -19.1f, ShapeModel::fuzz },
    { "Resofuzz",        { 10.33f,  0.0f,  -0.33f, 18.0f  }, {  60.0f, 306.0f,  753.0f, 3754.0f,  6835.0f }, {  8.5f,-12.0f,  8.5f, 12.0f },   6.5f, -16.5f, ShapeModel::transistor },
    { "Big Noise Chord", {  1.33f, 16.67f, 18.33f, -10.33f}, {  25.0f, 227.0f, 1044.0f, 3964.0f,  8049.0f }, { -0.5f, 12.0f,  3.0f,-12.0f },  20.0f, -19.9f, ShapeModel::fuzz },
    { "Acoustifuzz",     {  1.33f, -8.67f,  0.33f, 20.0f  }, {  25.0f, 100.0f, 1044.0f, 4930.0f, 13878.0f }, { -0.5f, 12.0f,-12.0f,  4.5f }, -13.5f,   6.3f, ShapeModel::fuzz },
    { "Chord Bright",    { -6.0f,   0.0f,   0.0f,  11.67f }, {  98.0f, 694.0f, 2007.0f, 4668.0f, 12445.0f }, { -2.5f, -7.5f, 12.0f,  6.0f },   8.0f,   3.1f, ShapeModel::fold },
    { "Chord Rez",       {  6.67f,  0.0f,   5.33f,  0.0f  }, { 233.0f, 402.0f,  862.0f, 1447.0f, 22000.0f }, { 12.0f,-12.0f, 12.0f,-12.0f },  17.5f, -17.3f, ShapeModel::tape },
    { "Power Chord",     { 20.0f,  14.0f,   5.0f,   0.33f }, {  60.0f, 290.0f, 1044.0f, 2119.0f, 22000.0f }, { 12.0f, 12.0f, -4.5f,-12.0f },  15.0f, -24.2f, ShapeModel::tape },
    { "Chord Krunch Hi", { 15.67f, -5.33f,-12.33f,  8.33f }, {  60.0f, 201.0f,  773.0f, 4302.0f,  8975.0f }, {  1.5f, 12.0f, -4.5f,  5.5f },  15.0f, -13.7f, ShapeModel::fold },
    { "Basic Lead",      {  9.33f, 20.0f,   4.0f, -13.33f }, {  78.0f, 164.0f,  461.0f, 1570.0f,  6652.0f }, { 12.0f, 12.0f, -8.5f,-12.0f },  20.0f, -24.7f, ShapeModel::transistor },
    { "Cutting Lead",    {-14.0f,  16.67f, -8.0f,  16.33f }, {  60.0f, 215.0f,  713.0f, 1614.0f,  4074.0f }, { 12.0f, 12.0f, 12.0f,-12.0f },  20.0f, -23.4f, ShapeModel::tube },
    { "60s Lead",        { 18.33f,  9.67f, -5.0f, -20.0f  }, {  92.0f, 215.0f,  622.0f, 1614.0f,  6130.0f }, {  2.0f, 12.0f,  7.5f,-12.0f },  20.0f, -20.7f, ShapeModel::tape },
}};
// clang-format on

std::array<ParameterWrite, param::soundCount> parameterWritesOf (const FactoryPreset& program) noexcept
{
    std::array<ParameterWrite, param::soundCount> writes {};
    // Marks the indices the explicit writes below have covered, so the closing loop neither
    // repeats them nor resets them to defaults.
    std::array<bool, numParameters> written {};
    size_t next = 0;
    // Appends one write and marks its index. It does not look for duplicates: writing an index
    // twice would use two places in the fixed-size list, so each parameter gets one call.
    const auto write = [&] (int index, float value) {
        writes[next++] = { index, value };
        written[(size_t) index] = true;
    };

    // Position e must mean the same edge in both arrays. For "Drum Smasher", e = 0 writes 25 Hz to
    // the low cut and e = 4 writes 13028 Hz to the high cut.
    for (size_t e = 0; e < param::edges.size(); ++e)
        write (param::edges[e], program.edges[e]);
    // Band numbers start at 1 in the parameter identifiers but the record's arrays start at 0,
    // hence b - 1: band 4 of "Drum Smasher" takes drive[3], which is 20 dB.
    for (int b = 1; b <= numBands; ++b)
    {
        write (param::drive.of (b), program.drive[b - 1]);
        write (param::level.of (b), program.level[b - 1]);
        write (param::solo.of (b), 0.0f);
        write (param::mute.of (b), 0.0f);
        // The shape parameter's plain value is the model's index, so the enum goes through int to
        // float. Reordering ShapeModel would change the value written here.
        write (param::shape.of (b), (float) static_cast<int> (program.shape));
        write (param::bandMix.of (b), 100.0f);
    }
    write (param::input, program.input);
    write (param::output, program.output);
    write (param::mix, 100.0f);

    // Parameters of the sound that the record says nothing about go to their table defaults, so
    // nothing of the previous program's sound is left behind.
    for (int i = 0; i < numParameters; ++i)
        if (! written[(size_t) i] && param::isSound (i))
            write (i, param::rowOf (i).defaultValue);
    // The writes above come to 32: 5 edges, 6 for each of 4 bands, and 3 masters. With the
    // defaults added they must fill the list exactly, or its tail would hold zeroed entries that
    // name index 0.
    jassert (next == writes.size());
    return writes;
}

EngineSettings engineSettingsOf (const FactoryPreset& program) noexcept
{
    EngineSettings settings;
    for (size_t e = 0; e < settings.edgesHz.size(); ++e)
        settings.edgesHz[e] = program.edges[e];
    // One shape serves every band, as in the parameter writes. The initialiser is positional, so
    // it depends on the order of the band's fields.
    for (size_t k = 0; k < settings.bands.size(); ++k)
        settings.bands[k] = { program.drive[k], program.level[k], program.shape, 100.0f, false, false };
    settings.inputDb = program.input;
    settings.outputDb = program.output;
    settings.mixPercent = 100.0f;
    return settings;
}
} // namespace zr
