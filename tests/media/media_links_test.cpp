/*
 * Fills link records by hand, as the text reader would, and checks that the two converters carry
 * kind, position and book over to the sources that the picture and sound readers take.
 */
#include "media/media_links.h"

#include <gtest/gtest.h>

#include "text/text.h"

TEST(MediaLinks, ReadsTheTextReadersRecords) {
    Subbook book;
    SearchHit hit;
    hit.subbook = &book;
    LinkRecord colour;
    colour.linkKind = kLinkPicture;
    colour.mediaKind = kPictureColour;
    colour.colourPicture.pictureNumber = 1;
    colour.colourPicture.block = 15;
    colour.colourPicture.offset = 62;
    colour.colourPicture.hit = &hit;
    PictureSource p = PictureSourceFromLink(colour);
    EXPECT_EQ(p.mediaKind, kMediaColour);
    EXPECT_EQ(p.block, 15u);
    EXPECT_EQ(p.offset, 62);
    // The source gets the pointer of the hit's book and no copy, so the book must outlive it.
    EXPECT_EQ(p.subbook, &book);

    LinkRecord mono;
    mono.linkKind = kLinkPicture;
    mono.mediaKind = kPictureMonochrome;
    mono.monoPicture.width = 10;
    mono.monoPicture.height = 3;
    p = PictureSourceFromLink(mono);
    EXPECT_EQ(p.mediaKind, kMediaMonochrome);
    EXPECT_EQ(p.width, 10);
    EXPECT_EQ(p.subbook, nullptr);  // no source hit: no book, which every reader refuses

    LinkRecord sound;
    sound.linkKind = kLinkSound;
    sound.mediaKind = kSoundInBook;
    sound.sound.soundFormat = 2;
    sound.sound.startBlock = 21;
    sound.sound.endBlock = 23;
    sound.sound.endOffset = 345;
    sound.sound.hit = &hit;
    SoundSource s = SoundSourceFromLink(sound);
    EXPECT_EQ(s.mediaKind, kMediaWave);
    EXPECT_EQ(s.endOffset, 345);
    EXPECT_EQ(s.subbook, &book);

    LinkRecord cd;
    cd.linkKind = kLinkSound;
    cd.mediaKind = kSoundCdAudio;
    cd.cdAudio.drive[0] = 'Q';
    cd.cdAudio.drive[1] = ':';
    cd.cdAudio.track = 4;
    s = SoundSourceFromLink(cd);
    EXPECT_EQ(s.mediaKind, kMediaCdAudio);
    // The comparison needs a zero after the colon, which comes from the record's initial state.
    EXPECT_STREQ(s.drive, "Q:");
    EXPECT_EQ(s.track, 4);

    // Kind 0 stands for no source: each converter gives it for a record of the other link kind.
    EXPECT_EQ(PictureSourceFromLink(sound).mediaKind, 0);
    EXPECT_EQ(SoundSourceFromLink(colour).mediaKind, 0);
}
