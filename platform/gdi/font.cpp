/*
 * Realises a LOGFONTA as a FreeType face at a pixel size, with its cell and decoration metrics and
 * a cache of rendered glyphs. Create matches a font file by family, weight and slant, opens its
 * face, and Realise computes the metrics and creates this font's own FT_Size on that face.
 * GlyphFor renders each character once under the face's mutex; a character the face lacks comes
 * from a fallback face, opened at this font's em size, held in fallbacks_, and freed with the
 * font. CreateFontIndirectA stores the font in the process handle table, and FontFileOf looks it
 * up there.
 */
#include "platform/gdi/font.h"

#include <freetype/ftsizes.h>
#include <freetype/ftsynth.h>
#include <freetype/tttables.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/font_match.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/handle_table.h"
#include "platform/win32/last_error.h"

namespace zv::gdi {
namespace {

// Heights beyond this are refused: glyph images would be absurdly large.
constexpr std::int64_t kMaxHeight = 4096;
// lfHeight 0 asks for the default size: this em height.
constexpr double kDefaultEm = 16.0;
// Weights at or above this count as bold when deciding to embolden a face that is not bold itself.
constexpr int kBoldWeight = 600;

int WeightOf(const LOGFONTA& logFont)
{
    // Zero or negative weight means normal, and weights are capped at 1000.
    if (logFont.lfWeight <= 0)
        return FW_NORMAL;
    return std::min<LONG>(logFont.lfWeight, 1000);
}

int Round(double value) { return static_cast<int>(std::lround(value)); }

// Control characters and line breaks are never looked for elsewhere.
bool MayFallBack(char32_t ch) { return ch >= 0x20 && !(ch >= 0x7F && ch < 0xA0); }

bool RequestEm(FT_Face face, double em)
{
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
    // The nominal em in 26.6 fixed point: 16 pixels is 1024, and a size that rounds to 0 is
    // refused.
    request.height = static_cast<FT_Long>(std::lround(em * 64));
    return request.height > 0 && FT_Request_Size(face, &request) == 0;
}

} // namespace

std::shared_ptr<Font> Font::Create(const LOGFONTA& logFont)
{
    // Widened before llabs, so the most negative LONG does not overflow.
    if (std::llabs(static_cast<std::int64_t>(logFont.lfHeight)) > kMaxHeight)
        return nullptr;
    // The name may come from stored bytes without a terminating zero.
    const std::string family(logFont.lfFaceName, strnlen(logFont.lfFaceName, LF_FACESIZE));
    const std::optional<FontFileRef> ref = MatchFontFile(family, WeightOf(logFont), logFont.lfItalic != 0);
    if (!ref)
        return nullptr;
    std::shared_ptr<FontFace> face = OpenFontFace(ref->file, ref->index);
    if (!face)
        return nullptr;
    std::shared_ptr<Font> font(new Font(logFont, std::move(face)));
    // A font whose metrics or size fail is dropped, and its destructor frees any size already
    // made.
    if (!font->Realise())
        return nullptr;
    return font;
}

Font::Font(const LOGFONTA& logFont, std::shared_ptr<FontFace> face) : logFont_(logFont), face_(std::move(face)) {}

Font::~Font()
{
    if (size_) {
        // The face can also be another font's face or fallback, so FreeType calls on it run under
        // its mutex.
        std::lock_guard lock(face_->Mutex());
        FT_Done_Size(size_);
    }
    for (auto& [file, fallback] : fallbacks_) {
        std::lock_guard lock(fallback.face->Mutex());
        FT_Done_Size(fallback.size);
    }
}

bool Font::Realise()
{
    std::lock_guard lock(face_->Mutex());
    const FT_Face face = face_->Face();
    const double unitsPerEm = face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));

    // The cell is the face's Windows ascent plus descent when it has them.
    double cellAscent = face->ascender;
    double cellDescent = -face->descender;
    // FreeType marks an absent OS/2 table with version 0xFFFF.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        cellAscent = os2->usWinAscent;
        cellDescent = os2->usWinDescent;
    }
    if (cellAscent + cellDescent <= 0)
        return false;

    double em = kDefaultEm;
    if (logFont_.lfHeight < 0) {
        em = -static_cast<double>(logFont_.lfHeight);
    } else if (logFont_.lfHeight > 0) {
        // A positive height is the whole cell, so the em is scaled down by the cell's share: 2048
        // units per em, win ascent 1854 and descent 434 with height 20 give an em of 20 × 2048 /
        // 2288 ≈ 17.9 pixels.
        em = logFont_.lfHeight * unitsPerEm / (cellAscent + cellDescent);
    }
    const double scale = em / unitsPerEm;
    if (logFont_.lfHeight > 0) {
        // Exactly the asked cell height.
        ascent_ = Round(cellAscent * logFont_.lfHeight / (cellAscent + cellDescent));
        // The descent is the remainder, so the two add up to the height: ascent round(16.2) = 16
        // leaves a descent of 4.
        descent_ = logFont_.lfHeight - ascent_;
    } else {
        ascent_ = Round(cellAscent * scale);
        descent_ = Round(cellDescent * scale);
    }

    if (FT_New_Size(face, &size_) != 0) {
        // Cleared so the destructor does not free a size that was never made.
        size_ = nullptr;
        return false;
    }
    // The size is made active before the request, so the request sets this font's size and no
    // other.
    FT_Activate_Size(size_);
    if (!RequestEm(face, em))
        return false;

    emPixels_ = em;
    em_ = Round(em);
    // The face's line gap beyond the cell; never negative.
    externalLeading_ = std::max(0, Round((face->height - cellAscent - cellDescent) * scale));
    maxCharWidth_ = Round(face->max_advance_width * scale);
    fixedPitch_ = FT_IS_FIXED_WIDTH(face);
    if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) {
        averageCharWidth_ = Round(os2->xAvgCharWidth * scale);
    } else if (FT_Load_Char(face, 'x', FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
        // The 26.6 advance is rounded to whole pixels.
        averageCharWidth_ = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    }

    // Style is synthesised only when the face itself lacks it.
    synthBold_ = WeightOf(logFont_) >= kBoldWeight && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    synthItalic_ = logFont_.lfItalic != 0 && !(face->style_flags & FT_STYLE_FLAG_ITALIC);

    // Underline: FreeType gives the stem's centre, negative below the baseline. Keep it in the cell.
    underlineThickness_ = std::max(1, Round(face->underline_thickness * scale));
    // Converts the stroke's centre into the first row below the baseline; the clamp keeps the
    // stroke inside the descent.
    underlineOffset_ = Round(-face->underline_position * scale - underlineThickness_ / 2.0);
    underlineOffset_ = std::clamp(underlineOffset_, 0, std::max(0, descent_ - underlineThickness_));

    // Strike-out: the face's own stroke when it has one, else a stroke at a quarter em.
    if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
        strikeOutThickness_ = std::max(1, Round(os2->yStrikeoutSize * scale));
        // Negated so a stroke above the baseline gets a negative offset.
        strikeOutOffset_ = -Round(os2->yStrikeoutPosition * scale);
    } else {
        strikeOutThickness_ = underlineThickness_;
        strikeOutOffset_ = -Round(em / 4);
    }
    return true;
}

const Glyph& Font::GlyphFor(char32_t ch)
{
    {
        std::lock_guard lock(face_->Mutex());
        const auto it = glyphs_.find(ch);
        if (it != glyphs_.end())
            return it->second;
        const FT_UInt index = FT_Get_Char_Index(face_->Face(), ch);
        // Found in the face, or a control character, which never falls back: rendered from this
        // face, and index 0 is the missing-glyph box.
        if (index != 0 || !MayFallBack(ch))
            return glyphs_.emplace(ch, Render(face_->Face(), size_, index, synthItalic_, synthBold_)).first->second;
    }
    // Face mutexes are never held two at a time: another font's face may be this one's fallback.
    std::optional<Glyph> fallback = RenderFallback(ch);
    std::lock_guard lock(face_->Mutex());
    // Another thread may have cached the character while the lock was released; the first entry is
    // kept.
    const auto it = glyphs_.find(ch);
    if (it != glyphs_.end())
        return it->second;
    if (!fallback)
        fallback = Render(face_->Face(), size_, 0, synthItalic_, synthBold_);
    return glyphs_.emplace(ch, std::move(*fallback)).first->second;
}

std::optional<Glyph> Font::RenderFallback(char32_t ch)
{
    const std::string family(logFont_.lfFaceName, strnlen(logFont_.lfFaceName, LF_FACESIZE));
    const std::optional<FontFileRef> ref = MatchFallbackFontFile(ch, family, WeightOf(logFont_), logFont_.lfItalic != 0);
    if (!ref)
        return std::nullopt;
    // Guards the fallback map, and is always taken before a fallback face's mutex.
    std::lock_guard lock(fallbackMutex_);
    // Keyed by file and face index, so two faces of one collection file get separate entries.
    FallbackFace& fallback = fallbacks_[ref->file + "#" + std::to_string(ref->index)];
    if (!fallback.face) {
        std::shared_ptr<FontFace> face = OpenFontFace(ref->file, ref->index);
        if (!face)
            return std::nullopt;
        std::lock_guard faceLock(face->Mutex());
        FT_Size size = nullptr;
        // The entry stays with a null face, so a later call tries to open it again.
        if (FT_New_Size(face->Face(), &size) != 0)
            return std::nullopt;
        FT_Activate_Size(size);
        // The unrounded em of this font, so fallback glyphs match its size.
        if (!RequestEm(face->Face(), emPixels_)) {
            FT_Done_Size(size);
            return std::nullopt;
        }
        fallback = FallbackFace{std::move(face), size};
    }
    std::lock_guard faceLock(fallback.face->Mutex());
    const FT_Face face = fallback.face->Face();
    const FT_UInt index = FT_Get_Char_Index(face, ch);
    // The matched file does not map the character after all.
    if (index == 0)
        return std::nullopt;
    // Synthesis is decided against the fallback face's own style, not this font's face.
    return Render(face, fallback.size, index, logFont_.lfItalic != 0 && !(face->style_flags & FT_STYLE_FLAG_ITALIC),
                  WeightOf(logFont_) >= kBoldWeight && !(face->style_flags & FT_STYLE_FLAG_BOLD));
}

Glyph Font::Render(FT_Face face, FT_Size size, FT_UInt index, bool oblique, bool embolden) const
{
    Glyph glyph;
    // Other fonts' sizes can be active on the same face, so this size is activated first.
    FT_Activate_Size(size);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
        return glyph;
    const FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (oblique)
            FT_GlyphSlot_Oblique(slot);
        if (embolden)
            FT_GlyphSlot_Embolden(slot);
    }
    // The advance is kept even when rendering fails, so layout still moves the pen.
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Only 8-bit gray images are taken; anything else gives a glyph with an advance and no image.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr)
        return glyph;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.rows));
    for (int row = 0; row < glyph.rows; ++row) {
        // The pitch may be wider than the row, so rows are copied one at a time into tightly
        // packed coverage.
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        std::memcpy(glyph.coverage.data() + static_cast<std::size_t>(row) * glyph.width, source,
                    static_cast<std::size_t>(glyph.width));
    }
    return glyph;
}

} // namespace zv::gdi

using zv::gdi::Font;
using zv::gdi::HandleTable;

HFONT CreateFontIndirectA(const LOGFONTA* logFont)
{
    if (logFont == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<Font> font = Font::Create(*logFont);
    if (!font) {
        // Any failure to realise the font is reported as a bad parameter.
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HandleTable& table = HandleTable::Instance();
    std::lock_guard lock(table.Mutex());
    // The table holds shared ownership, and the handle carries the table's id.
    return zv::gdi::MakeHandle<HFONT>(table.Add(std::move(font)));
}

std::string zv::gdi::FontFileOf(HFONT handle)
{
    HandleTable& table = HandleTable::Instance();
    std::lock_guard lock(table.Mutex());
    const std::shared_ptr<Font> font = table.FindAs<Font>(HandleId(handle));
    // An empty string when the handle is not a font.
    return font ? font->File() : std::string();
}
