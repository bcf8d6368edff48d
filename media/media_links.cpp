/*
 * Copies the fields of a text reader's link record into the plain source structs that the loaders
 * take. Each converter tests the link kind first and the media kind second, then reads the one
 * record member that belongs to that pair. Any other combination returns the struct with its
 * defaults.
 */
#include "media/media_links.h"

#include "text/text.h"

namespace {
// A record may come without a hit; the source then gets a null book.
const Subbook* SubbookOf(const SearchHit* hit) { return hit ? hit->subbook : nullptr; }
}  // namespace

PictureSource PictureSourceFromLink(const LinkRecord& link) {
    PictureSource s;
    if (link.linkKind != kLinkPicture) return s;
    if (link.mediaKind == kPictureMonochrome) {
        const MonoPictureLink& m = link.monoPicture;
        s.mediaKind = kMediaMonochrome;
        s.pictureNumber = m.pictureNumber;
        s.width = m.width;
        s.height = m.height;
        // Only the pointer is taken, so the caption text must outlive the source and its copies.
        s.caption = m.caption;
        s.block = m.block;
        s.offset = m.offset;
        s.subbook = SubbookOf(m.hit);
    } else if (link.mediaKind == kPictureColour) {
        // Colour records give no size here: width and height stay 0, and the picture reader takes
        // them from the BMP header.
        const ColourPictureLink& c = link.colourPicture;
        s.mediaKind = kMediaColour;
        s.pictureNumber = c.pictureNumber;
        s.caption = c.caption;
        s.block = c.block;
        s.offset = c.offset;
        s.subbook = SubbookOf(c.hit);
    }
    return s;
}

SoundSource SoundSourceFromLink(const LinkRecord& link) {
    SoundSource s;
    if (link.linkKind != kLinkSound) return s;
    if (link.mediaKind == kSoundCdAudio) {
        const CdAudioLink& c = link.cdAudio;
        s.mediaKind = kMediaCdAudio;
        for (int i = 0; i < 4; ++i) s.drive[i] = c.drive[i];
        s.track = c.track;
        s.startMinute = c.startMinute;
        s.startSecond = c.startSecond;
        s.startFrame = c.startFrame;
        s.lengthMinute = c.lengthMinute;
        s.lengthSecond = c.lengthSecond;
        s.lengthFrame = c.lengthFrame;
    } else if (link.mediaKind == kSoundInBook) {
        const SoundLink& w = link.sound;
        s.mediaKind = kMediaWave;
        s.soundFormat = w.soundFormat;
        s.bitsPerSample = w.bitsPerSample;
        s.samplesPerSecond = w.samplesPerSecond;
        s.startBlock = w.startBlock;
        s.startOffset = w.startOffset;
        s.endBlock = w.endBlock;
        s.endOffset = w.endOffset;
        s.subbook = SubbookOf(w.hit);
    }
    return s;
}
