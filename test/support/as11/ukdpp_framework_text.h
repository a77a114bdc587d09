#ifndef KIV_TEST_AS11_UKDPP_FRAMEWORK_TEXT_H_
#define KIV_TEST_AS11_UKDPP_FRAMEWORK_TEXT_H_

namespace kiv_test {

// A UK DPP framework property file holding every required item.
inline constexpr char UKDPP_FRAMEWORK_FILE[] =
    "ProductionNumber: PN-1\n"
    "Synopsis: A synopsis\n"
    "Originator: Originator\n"
    "CopyrightYear: 2026\n"
    "Genre: Drama\n"
    "PictureRatio: 16/9\n"
    "3D: false\n"
    "PSEPass: 2\n"
    "SecondaryAudioLanguage: zxx\n"
    "TertiaryAudioLanguage: zxx\n"
    "AudioLoudnessStandard: 1\n"
    "LineUpStart: 09:59:59:23\n"
    "IdentClockStart: 09:59:59:24\n"
    "AudioDescriptionPresent: false\n"
    "OpenCaptionsPresent: false\n"
    "SigningPresent: 1\n"
    "CompletionDate: 2026-12-19\n"
    "ContactEmail: a@b.c\n"
    "ContactTelephoneNumber: +44 1\n";

}  // namespace kiv_test

#endif
