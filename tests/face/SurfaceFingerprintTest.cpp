// Stored fingerprints of the generated surfaces that carry no lettering: the five panel textures
// and the parts of the face background between the printed words. Every one comes from fixed
// seeds, so the same build draws it the same on every machine; a changed seed, noise or wear
// rule shows here. Lettering is left out: it depends on the fonts installed.
#include "face/Texture.h"
#include "support/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zr
{
namespace
{
    // Draws each surface in memory, reads 40 pixels from it and compares them with a stored table.
    // The positions come from a fixed seed and the size of the area, so a table fits only the
    // surface, the area and the place in the list it was taken with. Both tests pass through
    // expectFingerprint, which gets its positions from samplePoints and judges each pixel with
    // near. This count has to agree with the length of the tables: a larger one fails until every
    // table is taken again.
    constexpr int samplesPerSurface = 40;

    // Sample positions spread over an area by a fixed sequence (a 32-bit LCG), the same for
    // every run.
    std::vector<juce::Point<int>> samplePoints (juce::Rectangle<int> area, std::uint32_t seed)
    {
        // Two steps of the generator make one point, x first and then y. The top frame shows it:
        // seed 0xFACE0000 and an area of 2240 by 36 pixels at the origin give 845043 and then
        // 14765609. Their remainders by 2240 and 36 are 563 and 29, so the first sample is (563,
        // 29). The area must not be empty, since its width and height are divisors. A point may
        // come up twice and then counts twice.
        std::vector<juce::Point<int>> points;
        auto next = [&seed] {
            // The unsigned product wraps modulo 2^32 by definition, which is what makes the
            // sequence the same on every platform. The seed is the function's own copy, so the
            // caller's value stays as it was.
            seed = seed * 1664525u + 1013904223u;
            // The low bits of such a generator repeat after a few steps, the lowest one simply
            // alternating. Dropping eight of them keeps that pattern out of the remainders taken
            // below.
            return seed >> 8;
        };
        for (int i = 0; i < samplesPerSurface; ++i)
        {
            // x and y are drawn in separate statements because the order of evaluation inside one
            // braced or called expression is easy to upset, and swapping the two draws would move
            // every sample.
            const auto x = area.getX() + (int) (next() % (std::uint32_t) area.getWidth());
            const auto y = area.getY() + (int) (next() % (std::uint32_t) area.getHeight());
            points.push_back ({ x, y });
        }
        return points;
    }

    // True when no channel, alpha included, is more than 3 levels apart. 0xFF3B3C35 and 0xFF3E3F38
    // differ by exactly 3 in red, green and blue and still match; one more level in a single
    // channel would not.
    bool near (juce::Colour a, juce::Colour b)
    {
        // Room for rounding in the last bits; a different seed moves most samples far more.
        constexpr int tolerance = 3;
        // The channels are 8-bit unsigned values, but the subtraction is done in int, so a
        // negative difference reaches abs intact instead of wrapping.
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance
               && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
    }

    // Compares the samples with the stored ones; on a mismatch prints the samples as they are
    // now, in the form the tables below take.
    void expectFingerprint (const juce::Image& image, juce::Rectangle<int> area, std::uint32_t seed,
                            const std::vector<std::uint32_t>& stored, const char* what)
    {
        // The positions depend on the area's width and height as well as on the seed, so a surface
        // that changes size is sampled elsewhere and needs a new table even if its look is the
        // same.
        const auto points = samplePoints (area, seed);
        juce::String now;
        int matching = 0;
        for (size_t i = 0; i < points.size(); ++i)
        {
            const auto pixel = image.getPixelAt (points[i].x, points[i].y);
            // The hex digits are padded to eight so that a pixel with a low alpha still prints as
            // a full ARGB value. The comma after the last entry is harmless, as a braced list
            // accepts it.
            now << "0x" << juce::String::toHexString ((juce::int64) pixel.getARGB()).paddedLeft ('0', 8).toUpperCase()
                << "u, ";
            // A table that is too short is not read past its end: its missing entries count as
            // mismatches, while the pixel is still printed. An empty table therefore fails and
            // prints all 40 values, which is a way to get the table for a new surface.
            if (i < stored.size() && near (pixel, juce::Colour (stored[i])))
                ++matching;
        }
        // A failed EXPECT lets the caller's loop go on, so one run prints new tables for all the
        // surfaces that changed.
        EXPECT_EQ (matching, samplesPerSurface) << what << " now samples as\n{ " << now << "}";
    }

    using Table = std::vector<std::uint32_t>;

    TEST (SurfaceFingerprint, EachPanelTextureOfTheFace)
    {
        // The tables are matched to the surfaces by index alone; the names in the comments are not
        // checked. They must stand in the order in which panelSurfaces returns its entries.
        const Table stored[] {
            /* backdrop */ { 0xFF543725u, 0xFF3B3C35u, 0xFF3E3F38u, 0xFF723D20u, 0xFF3C3C35u, 0xFF553826u, 0xFF363730u,
                             0xFF2C2D27u, 0xFF292924u, 0xFF373832u, 0xFF3E3F37u, 0xFF393A33u, 0xFF803916u, 0xFF3B3C35u,
                             0xFF3D3E36u, 0xFF2C2D28u, 0xFF3C3D36u, 0xFF3A3B34u, 0xFF3A3B34u, 0xFF60331Bu, 0xFF523F2Fu,
                             0xFF5A2A13u, 0xFF393A33u, 0xFF74371Au, 0xFF582A12u, 0xFF3A3B34u, 0xFF3C3C35u, 0xFF3C3C35u,
                             0xFF3A3B34u, 0xFF9E522Au, 0xFF2D2E29u, 0xFF3C3D36u, 0xFF3B3C35u, 0xFF3D3D36u, 0xFF383831u,
                             0xFF3E3F37u, 0xFF3C3D36u, 0xFF373831u, 0xFF3A3B34u, 0xFF3C3C35u },
            /* main panel */ { 0xFF5B6558u, 0xFF464E44u, 0xFF5A6558u, 0xFF566054u, 0xFF566053u, 0xFF566154u,
                               0xFF576154u, 0xFF424940u, 0xFF4B5348u, 0xFF5D685Au, 0xFF5F6A5Cu, 0xFF586255u,
                               0xFF3D443Bu, 0xFF5A6558u, 0xFF586255u, 0xFF485146u, 0xFF657162u, 0xFF566053u,
                               0xFF5F6A5Cu, 0xFF3F473Eu, 0xFF485045u, 0xFF737270u, 0xFF5F6A5Cu, 0xFF5B6659u,
                               0xFF566053u, 0xFF596457u, 0xFF5D685Au, 0xFF616C5Eu, 0xFF586255u, 0xFF5E695Bu,
                               0xFF5F6A5Cu, 0xFF5E695Bu, 0xFF686765u, 0xFF5C6759u, 0xFF576154u, 0xFF515B4Fu,
                               0xFF5E695Bu, 0xFF5E685Bu, 0xFF545D51u, 0xFF545E51u },
            /* lower plate */ { 0xFF373E37u, 0xFF333A33u, 0xFF363D36u, 0xFF3B433Cu, 0xFF4E504Cu, 0xFF3C433Cu,
                                0xFF3A413Au, 0xFF3E463Eu, 0xFF373E37u, 0xFF3F473Fu, 0xFF3D443Du, 0xFF363D36u,
                                0xFF383F38u, 0xFF323832u, 0xFF2D332Du, 0xFF3B433Cu, 0xFF323832u, 0xFF3A413Au,
                                0xFF3C443Cu, 0xFF3B433Cu, 0xFF3B423Bu, 0xFF6E6D6Bu, 0xFF2D332Du, 0xFF353B35u,
                                0xFF3F473Fu, 0xFF373E37u, 0xFF39413Au, 0xFF3B433Cu, 0xFF333A33u, 0xFF3C443Du,
                                0xFF323932u, 0xFF394039u, 0xFF384039u, 0xFF908F8Cu, 0xFF3D453Du, 0xFF383F38u,
                                0xFF3C433Cu, 0xFF383F38u, 0xFF383F38u, 0xFF3C443Cu },
            /* name plate */ { 0xFF898476u, 0xFF6D695Du, 0xFF9C9686u, 0xFF9D9787u, 0xFF958F80u, 0xFF908B7Cu,
                               0xFF8D8779u, 0xFF9D9483u, 0xFF9F9988u, 0xFF969181u, 0xFF938E7Fu, 0xFF8C5C44u,
                               0xFF9E9887u, 0xFF7D786Bu, 0xFF8E897Au, 0xFF9E9887u, 0xFF8F8A7Bu, 0xFF948E7Fu,
                               0xFF979182u, 0xFF9A9484u, 0xFF989282u, 0xFF948F7Fu, 0xFF8A8576u, 0xFF9B9585u,
                               0xFFA29C8Bu, 0xFF908A7Bu, 0xFF9A9484u, 0xFFA9A18Fu, 0xFF736E63u, 0xFFA29C8Cu,
                               0xFF999484u, 0xFF9A9484u, 0xFF847F71u, 0xFF834527u, 0xFF958F80u, 0xFF817769u,
                               0xFF8F8A7Bu, 0xFF979282u, 0xFF9E9888u, 0xFF959080u },
            /* legend plate */ { 0xFFA49E8Du, 0xFF9E9887u, 0xFF999484u, 0xFF803E1Bu, 0xFFA19B8Au, 0xFF999383u,
                                 0xFF98907Fu, 0xFF8A8577u, 0xFF9E9887u, 0xFF9C9686u, 0xFF9F9988u, 0xFF999383u,
                                 0xFF9E9888u, 0xFF999384u, 0xFF998E7Du, 0xFF979181u, 0xFF9D9787u, 0xFFA9A291u,
                                 0xFFA09A89u, 0xFFA09A89u, 0xFF9C9686u, 0xFFA39D8Cu, 0xFF979182u, 0xFF9B9585u,
                                 0xFF817C6Fu, 0xFF9E9888u, 0xFF9C9686u, 0xFFA09A8Au, 0xFF989282u, 0xFFA49E8Du,
                                 0xFF9A9484u, 0xFF989282u, 0xFF9D9787u, 0xFF9C9686u, 0xFF9D9787u, 0xFF9A9585u,
                                 0xFFA39D8Cu, 0xFF9A9484u, 0xFF9D9787u, 0xFF7D5D48u },
        };
        const auto surfaces = FacePanel::panelSurfaces();
        // This has to stop the test, not just fail it: with more surfaces than tables the loop
        // would index past the end of the array.
        ASSERT_EQ (surfaces.size(), std::size (stored));
        for (size_t i = 0; i < surfaces.size(); ++i)
        {
            const auto& s = surfaces[i];
            const auto image = tex::batteredPanel (s.width, s.height, s.scale, s.spec, 2);
            // The index is added to the seed, so each panel has its own positions, and a surface
            // inserted in the middle changes the seeds of those after it as well as their tables.
            // The temporary string lives until the call returns, which keeps the raw pointer
            // valid.
            expectFingerprint (image, image.getBounds(), 0x5EED0000u + (std::uint32_t) i, stored[i],
                               ("panel " + juce::String ((int) i)).toRawUTF8());
        }
    }

    TEST (SurfaceFingerprint, TheFaceBackgroundBetweenItsLettering)
    {
        // Declared before the face that is built on it, so it is also destroyed after it.
        ZR4Processor processor;
        editortest::preloadBackground (processor);
        FacePanel face (processor);
        const auto background = face.renderBackground (2);
        // The areas below are given in units of a face 1120 wide and are doubled for sampling. At
        // another width they would fall on other parts of the picture, so the test stops here.
        ASSERT_EQ (background.getWidth(), 2240);

        // Areas of the face (in face units) that hold no lettering: the frame's four sides with
        // their screws, the gap between the cut knobs and the clip lamp, and the dent right of
        // the program number.
        struct Area
        {
            const char* what;
            // Position and size both matter to the samples, so moving or trimming a rectangle by a
            // single unit calls for a new table.
            juce::Rectangle<int> units;
            Table stored;
        };
        const Area
            areas[] {
                { "top frame",
                  { 0, 0, 1120, 18 },
                  { 0xFF625D58u, 0xFF1E1E19u, 0xFF473425u, 0xFF7C7A78u, 0xFF5F2E16u, 0xFF573421u, 0xFF191510u,
                    0xFF5C2D15u, 0xFF171712u, 0xFF8B441Fu, 0xFF643016u, 0xFF493F39u, 0xFF4A372Au, 0xFF803D1Cu,
                    0xFF756054u, 0xFF5E2C14u, 0xFF40443Bu, 0xFF211810u, 0xFF36271Du, 0xFF6C3213u, 0xFF6F3517u,
                    0xFF2D3028u, 0xFF3E362Du, 0xFF532611u, 0xFF36322Bu, 0xFF32362Eu, 0xFF522C16u, 0xFF35362Fu,
                    0xFF622F16u, 0xFF6A3115u, 0xFF5B5B58u, 0xFF3F3E35u, 0xFF747271u, 0xFF602F15u, 0xFF373730u,
                    0xFF592C15u, 0xFF36312Au, 0xFF663017u, 0xFF36362Fu, 0xFF161613u } },
                { "bottom frame",
                  { 0, 738, 1120, 22 },
                  { 0xFF28160Cu, 0xFF1D1D1Du, 0xFF3F3C3Au, 0xFF503C31u, 0xFF292A25u, 0xFF363730u, 0xFF1E1C17u,
                    0xFF2F2C25u, 0xFF34342Eu, 0xFF393D36u, 0xFF2A2B26u, 0xFF33231Bu, 0xFF34342Du, 0xFF52514Fu,
                    0xFF602E15u, 0xFF34342Eu, 0xFF2D312Cu, 0xFF4B4B49u, 0xFF161814u, 0xFF292925u, 0xFF643016u,
                    0xFF694028u, 0xFF383832u, 0xFF1D1C17u, 0xFF51514Eu, 0xFF31362Fu, 0xFF41463Fu, 0xFF383932u,
                    0xFF272C27u, 0xFF494A46u, 0xFF522A16u, 0xFF7F7E7Bu, 0xFF454442u, 0xFF7A7976u, 0xFF6A3013u,
                    0xFF3E3E37u, 0xFF151513u, 0xFF402315u, 0xFF755B4Au, 0xFF191C18u } },
                { "left side",
                  { 0, 100, 24, 600 },
                  { 0xFF3F4138u, 0xFF4A382Au, 0xFF622F15u, 0xFF373731u, 0xFF4E4F4Cu, 0xFF3C3C35u, 0xFF6B6A68u,
                    0xFF3C3B33u, 0xFF3A3A33u, 0xFF683116u, 0xFF585C55u, 0xFF30342Du, 0xFF403C32u, 0xFF32332Du,
                    0xFF5B524Cu, 0xFF393933u, 0xFF393A33u, 0xFF6C3418u, 0xFF383932u, 0xFF38382Fu, 0xFF763718u,
                    0xFF4D4D4Au, 0xFF323730u, 0xFF4A2A19u, 0xFF423F36u, 0xFF4B3324u, 0xFF693116u, 0xFF3B3B35u,
                    0xFF4E2B19u, 0xFF494746u, 0xFF7F3E1Cu, 0xFF161614u, 0xFF3D3C34u, 0xFF383932u, 0xFF533421u,
                    0xFF5E321Cu, 0xFF703416u, 0xFF3A3B34u, 0xFF1B1B19u, 0xFF6B3317u } },
                { "right side",
                  { 1092, 120, 28, 600 },
                  { 0xFF2D312Cu, 0xFF6C3417u, 0xFF413B37u, 0xFF323730u, 0xFF373831u, 0xFF713619u, 0xFF2F342Du,
                    0xFF3C3229u, 0xFF171916u, 0xFF343A32u, 0xFF272B25u, 0xFF383B33u, 0xFF171714u, 0xFF221209u,
                    0xFF4A3B31u, 0xFF41423Au, 0xFF48392Bu, 0xFF393A33u, 0xFF816658u, 0xFF211F1Du, 0xFF575654u,
                    0xFF41423Bu, 0xFF1D1D1Cu, 0xFF3E3E37u, 0xFF363731u, 0xFF3D3E37u, 0xFF3D3D38u, 0xFF3B4139u,
                    0xFF51453Bu, 0xFF31362Fu, 0xFF252221u, 0xFF602A10u, 0xFF363B33u, 0xFF363B34u, 0xFF272A25u,
                    0xFF3E443Du, 0xFF2F170Bu, 0xFF393A33u, 0xFF10100Eu, 0xFF191B18u } },
                { "between the cut knobs and the clip lamp",
                  { 602, 290, 84, 96 },
                  { 0xFF3C433Au, 0xFF444134u, 0xFF40463Cu, 0xFF3F463Du, 0xFF373C34u, 0xFF3E443Bu, 0xFF413F34u,
                    0xFF3E443Bu, 0xFF30342Eu, 0xFF41453Bu, 0xFF3F443Bu, 0xFF3F463Du, 0xFF443F33u, 0xFF40483Eu,
                    0xFF30342Du, 0xFF3D4137u, 0xFF40473Du, 0xFF3B4036u, 0xFF3E443Bu, 0xFF40443Bu, 0xFF3B4037u,
                    0xFF3C423Au, 0xFF42483Fu, 0xFF41433Au, 0xFF3E443Bu, 0xFF373830u, 0xFF444438u, 0xFF3F4239u,
                    0xFF3D453Bu, 0xFF41473Du, 0xFF3C3E35u, 0xFF424940u, 0xFF49473Bu, 0xFF3E443Au, 0xFF3C423Au,
                    0xFF3E453Bu, 0xFF3C4239u, 0xFF3B4139u, 0xFF40463Du, 0xFF3B4139u } },
                { "the dent by the program row",
                  { 560, 40, 80, 60 },
                  { 0xFF444237u, 0xFF3E443Bu, 0xFF484437u, 0xFF3E443Bu, 0xFF464A40u, 0xFF383E36u, 0xFF593829u,
                    0xFF363D34u, 0xFF373D35u, 0xFF3F4137u, 0xFF333932u, 0xFF474C45u, 0xFF3E443Bu, 0xFF3E443Bu,
                    0xFF3B423Au, 0xFF30352Eu, 0xFF3C433Au, 0xFF31352Eu, 0xFF454B44u, 0xFF3C423Au, 0xFF3E443Cu,
                    0xFF3E453Cu, 0xFF363930u, 0xFF3D4035u, 0xFF383E36u, 0xFF3E4037u, 0xFF5A5855u, 0xFF2D312Bu,
                    0xFF35372Fu, 0xFF3D433Bu, 0xFF483A33u, 0xFF3C413Bu, 0xFF3C423Au, 0xFF4E4A47u, 0xFF4C4C41u,
                    0xFF363B35u, 0xFF393E37u, 0xFF40453Du, 0xFF3E433Du, 0xFF3F4338u } },
            };
        // The seed goes up by one per row, so the third area uses 0xFACE0002. New areas belong at
        // the end: one placed earlier would shift the seeds of all that follow.
        std::uint32_t seed = 0xFACE0000u;
        // The multiplication scales the corner as well as the size. The right side, 28 units wide
        // from 1092, becomes 56 pixels from 2184 and ends exactly at the picture's edge, 2240.
        for (const auto& a : areas)
            expectFingerprint (background, a.units * 2, seed++, a.stored, a.what);
    }
} // namespace
} // namespace zr
