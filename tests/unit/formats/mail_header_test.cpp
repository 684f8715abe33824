// The sender of a mail message: the header's From: field found, unfolded, its encoded words and
// character sets decoded and its address list read by the grammar, in every form mail carries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/mail/address_list.h"
#include "formats/mail/header.h"
#include "formats/mail/header_text.h"
#include "platform/text.h"

namespace {

struct Sender {
    bool ok = false;
    std::string name, address, why;
};

Sender sender_of(const std::string& message) {
    Sender s;
    MailSender m{"stale", "stale"};
    s.ok = sender_of_message(message, platform::system_charsets(), m, s.why);
    s.name = m.name;
    s.address = m.address;
    return s;
}

// The same message fed to the reader piece bytes at a time.
Sender sender_in_pieces(const std::string& message, std::size_t piece) {
    FromFieldReader reader;
    for (std::size_t at = 0; at < message.size() && reader.feed(message.substr(at, piece));
         at += piece) {
    }
    reader.finish();
    Sender s;
    MailSender m;
    s.ok = sender_of_header(reader, platform::system_charsets(), m, s.why);
    s.name = m.name;
    s.address = m.address;
    return s;
}

TEST(MailHeader, EachFormOfTheSender) {
    struct Case {
        std::string header, name, address;
    };
    const std::vector<Case> cases = {
        // Display names and addresses
        {"From: jd@firma.cz\n", "", "jd@firma.cz"},
        {"From: <jd@firma.cz>\n", "", "jd@firma.cz"},
        {"From: Jiří Dvořák <jd@firma.cz>\n", "Jiří Dvořák", "jd@firma.cz"},
        {"From: \"Jiří Dvořák\" <jd@firma.cz>\n", "Jiří Dvořák", "jd@firma.cz"},
        {"From: \"Dvořák, Jiří\" <jd@firma.cz>\n", "Dvořák, Jiří", "jd@firma.cz"},
        {"From: Dvořák, Jiří <jd@firma.cz>\n", "Dvořák, Jiří", "jd@firma.cz"},
        {"From: Dvořák, jd@firma.cz\n", "Dvořák", "jd@firma.cz"},
        {"From: \"Jiří \\\"Jirka\\\" Dvořák\" <jd@firma.cz>\n", "Jiří \"Jirka\" Dvořák",
         "jd@firma.cz"},
        {"From: J. R. Dvořák <jd@firma.cz>\n", "J. R. Dvořák", "jd@firma.cz"},
        {"From: Jiří Dvořák ml. <jd@firma.cz>\n", "Jiří Dvořák ml.", "jd@firma.cz"},
        {"From: \"  Jiří \t  Dvořák \" <jd@firma.cz>\n", "Jiří Dvořák", "jd@firma.cz"},
        {"From: \"jd@firma.cz\" <jd@firma.cz>\n", "", "jd@firma.cz"},
        {"From: \"JD@Firma.cz\" <jd@firma.cz>\n", "", "jd@firma.cz"},
        {"From: jd@firma.cz <jd@firma.cz>\n", "", "jd@firma.cz"},
        {"From: jd@firma.cz <jiri.dvorak@firma.cz>\n", "jd@firma.cz", "jiri.dvorak@firma.cz"},
        {"From: Jiří @ Dvořák <jd@firma.cz>\n", "Jiří @ Dvořák", "jd@firma.cz"},
        // Comments: the old form's name, nested, with quoted-pairs; CFWS anywhere
        {"From: jd@firma.cz (Jiří Dvořák)\n", "Jiří Dvořák", "jd@firma.cz"},
        {"From: (Jiří Dvořák) <jd@firma.cz>\n", "Jiří Dvořák", "jd@firma.cz"},
        {"From: jd@firma.cz (Jiří (Jirka) Dvořák)\n", "Jiří (Jirka) Dvořák", "jd@firma.cz"},
        {"From: jd@firma.cz (Jiří \\(Jirka\\) Dvořák)\n", "Jiří (Jirka) Dvořák", "jd@firma.cz"},
        {"From: Jiří Dvořák <jd@firma.cz> (Firma s.r.o.)\n", "Jiří Dvořák", "jd@firma.cz"},
        {"From: Jiří (Jirka) Dvořák <jd . novak (práce) @ (ČR) firma . cz>\n", "Jiří Dvořák",
         "jd.novak@firma.cz"},
        {"From: jd(x)@firma.cz\n", "", "jd@firma.cz"},
        // The address (local-part@domain) as written
        {"From: \"jiri dvorak\"@firma.cz\n", "", "\"jiri dvorak\"@firma.cz"},
        {"From: \"jd\\\"x\"@firma.cz\n", "", "\"jd\\\"x\"@firma.cz"},
        {"From: jd@[192.0.2.1]\n", "", "jd@[192.0.2.1]"},
        {"From: Jiří.Dvořák@Firma.CZ\n", "", "Jiří.Dvořák@Firma.CZ"},
        {"From: Jiří Dvořák <@relay.cz,@mx.firma.cz:jd@firma.cz>\n", "Jiří Dvořák", "jd@firma.cz"},
        // Groups and empty list elements
        {"From: Tým: Jiří Dvořák <jd@firma.cz>, jn@firma.cz;\n", "Jiří Dvořák", "jd@firma.cz"},
        {"From: Nikdo: ;, jd@firma.cz\n", "", "jd@firma.cz"},
        {"From: Tým: Dvořák, Jiří <jd@firma.cz>;\n", "Dvořák, Jiří", "jd@firma.cz"},
        {"From: , (nic) , jd@firma.cz\n", "", "jd@firma.cz"},
        {"From: jd@firma.cz, jn@firma.cz\n", "", "jd@firma.cz"},
        // Header names in any case, folded lines, the end of the header
        {"FROM: jd@firma.cz\n", "", "jd@firma.cz"},
        {"from: jd@firma.cz\n", "", "jd@firma.cz"},
        {"fRoM \t: jd@firma.cz\n", "", "jd@firma.cz"},
        {"From: Jiří\r\n Dvořák\r\n\t<jd@firma.cz>\r\n", "Jiří Dvořák", "jd@firma.cz"},
        {"From: Jiří\n Dvořák\n <jd@firma.cz>\n", "Jiří Dvořák", "jd@firma.cz"},
        {"From:\r\n \"Jiří\r\n Dvořák\" <jd@firma.cz>\r\n", "Jiří Dvořák", "jd@firma.cz"},
        {"From: jd@firma.cz (Jiří\r\n Dvořák)", "Jiří Dvořák", "jd@firma.cz"},
        {"Received: from mx.firma.cz\r\n\tby mx.cz\r\nFrom: jd@firma.cz\r\nSubject: x\r\n\r\n", "",
         "jd@firma.cz"},
        {"Subject: From: jn@firma.cz\n X-From: jn@firma.cz\nFrom: jd@firma.cz\n", "",
         "jd@firma.cz"},
        {"From: jd@firma.cz\nFrom: jn@firma.cz\n", "", "jd@firma.cz"},
        {"From jd@firma.cz Wed Dec 16 21:00:00 2026\nFrom: jd@firma.cz\n", "", "jd@firma.cz"},
        {"From: jd@firma.cz\n\nFrom: jn@firma.cz\n", "", "jd@firma.cz"},
        {"From: jd@firma.cz\r\n\r\n body", "", "jd@firma.cz"},
        {"From: jd@firma.cz", "", "jd@firma.cz"},
        // Encoded words: UTF-8, ISO-8859-2, windows-1250, ISO-8859-1, US-ASCII; Q and B
        {"From: =?UTF-8?Q?Ji=C5=99=C3=AD_Dvo=C5=99=C3=A1k?= <jd@firma.cz>\n", "Jiří Dvořák",
         "jd@firma.cz"},
        {"From: =?UTF-8?B?SmnFmcOtIER2b8WZw6Fr?= <jd@firma.cz>\n", "Jiří Dvořák", "jd@firma.cz"},
        {"From: =?ISO-8859-2?Q?Petr_=A9=BBastn=FD?= <ps@firma.cz>\n", "Petr Šťastný",
         "ps@firma.cz"},
        {"From: =?ISO-8859-2?B?UGV0ciCpu2FzdG79?= <ps@firma.cz>\n", "Petr Šťastný", "ps@firma.cz"},
        {"From: =?windows-1250?Q?Bo=9Eena_=8Ei=9Ekov=E1?= <bz@firma.cz>\n", "Božena Žižková",
         "bz@firma.cz"},
        {"From: =?windows-1250?B?Qm+eZW5hII5pnmtvduE=?= <bz@firma.cz>\n", "Božena Žižková",
         "bz@firma.cz"},
        {"From: =?ISO-8859-1?Q?Jarmila_Nov=E1kov=E1?= <jn@firma.cz>\n", "Jarmila Nováková",
         "jn@firma.cz"},
        {"From: =?ISO-8859-1?B?SmFybWlsYSBOb3bha2924Q==?= <jn@firma.cz>\n", "Jarmila Nováková",
         "jn@firma.cz"},
        {"From: =?US-ASCII?Q?Jan_Novak?= <jn@firma.cz>\n", "Jan Novak", "jn@firma.cz"},
        {"From: =?utf-8?q?Ji=c5=99=c3=ad?= Dvořák <jd@firma.cz>\n", "Jiří Dvořák", "jd@firma.cz"},
        {"From: =?iso-8859-2?b?UGV0ciCpu2FzdG79?= <ps@firma.cz>\n", "Petr Šťastný", "ps@firma.cz"},
        {"From: =?UTF-8*cs?Q?Ji=C5=99=C3=AD?= Dvořák <jd@firma.cz>\n", "Jiří Dvořák",
         "jd@firma.cz"},
        // Adjacent encoded words joined: with white space between, folded, without; a letter
        // split between two words; two character sets
        {"From: =?UTF-8?Q?Dvo?= =?UTF-8?Q?=C5=99=C3=A1k?= <jd@firma.cz>\n", "Dvořák",
         "jd@firma.cz"},
        {"From: =?UTF-8?Q?Dvo?=\r\n =?UTF-8?Q?=C5=99=C3=A1k?= <jd@firma.cz>\r\n", "Dvořák",
         "jd@firma.cz"},
        {"From: =?UTF-8?Q?Dvo?==?UTF-8?Q?=C5=99=C3=A1k?= <jd@firma.cz>\n", "Dvořák", "jd@firma.cz"},
        {"From: =?UTF-8?B?RHZvxQ==?= =?UTF-8?B?mcOhaw==?= <jd@firma.cz>\n", "Dvořák",
         "jd@firma.cz"},
        {"From: =?ISO-8859-2?Q?Dvo=F8?= =?UTF-8?Q?=C3=A1k?= <jd@firma.cz>\n", "Dvořák",
         "jd@firma.cz"},
        {"From: =?UTF-8?Q?Ji=C5=99=C3=AD_?= =?UTF-8?Q?Dvo=C5=99=C3=A1k?= <jd@firma.cz>\n",
         "Jiří Dvořák", "jd@firma.cz"},
        // Encoded words where RFC 2047 does not have them, but mail programs write them
        {"From: \"=?UTF-8?Q?Ji=C5=99=C3=AD_Dvo=C5=99=C3=A1k?=\" <jd@firma.cz>\n", "Jiří Dvořák",
         "jd@firma.cz"},
        {"From: =?UTF-8?Q?Dvo=C5=99=C3=A1k,_Ji=C5=99=C3=AD?= <jd@firma.cz>\n", "Dvořák, Jiří",
         "jd@firma.cz"},
        {"From: jd@firma.cz (=?UTF-8?Q?Ji=C5=99=C3=AD_Dvo=C5=99=C3=A1k?=)\n", "Jiří Dvořák",
         "jd@firma.cz"},
        // A character set that is not known, and text that is no encoded word, as written
        {"From: =?x-neznama?Q?Jiri?= Dvorak <jd@firma.cz>\n", "=?x-neznama?Q?Jiri?= Dvorak",
         "jd@firma.cz"},
        {"From: \"=?UTF-8?B?Sm*k?=\" <jd@firma.cz>\n", "=?UTF-8?B?Sm*k?=", "jd@firma.cz"},
        // Bytes beyond ASCII that are no UTF-8: windows-1250
        {"From: Bo\x9E"
         "ena \x8Ei\x9Ekov\xE1 <bz@firma.cz>\n",
         "Božena Žižková", "bz@firma.cz"},
    };
    for (const Case& c : cases) {
        const Sender s = sender_of(c.header);
        EXPECT_TRUE(s.ok) << c.header << s.why;
        EXPECT_EQ(s.name, c.name) << c.header;
        EXPECT_EQ(s.address, c.address) << c.header;
        EXPECT_EQ(s.why, "") << c.header;
        for (const std::size_t piece : {1u, 3u, 7u}) {
            const Sender p = sender_in_pieces(c.header, piece);
            EXPECT_TRUE(p.ok == s.ok && p.name == s.name && p.address == s.address)
                << c.header << " in pieces of " << piece;
        }
    }
}

TEST(MailHeader, NoSenderSaysWhy) {
    struct Case {
        std::string header, why;
    };
    const std::string no_field = "zpráva nemá pole From:";
    const std::string no_address = "pole From: nemá žádnou adresu";
    const std::vector<Case> cases = {
        {"", no_field},
        {"Subject: Schůzka\nTo: jd@firma.cz\n", no_field},
        {"Subject: Schůzka\n\nFrom: jd@firma.cz\n", no_field},
        {"\r\nFrom: jd@firma.cz\r\n", no_field},
        {"X-From: jd@firma.cz\nFromage: jd@firma.cz\nResent-From: jd@firma.cz\n", no_field},
        {" From: jd@firma.cz\n", no_field},
        {"From jd@firma.cz Wed Dec 16 21:00:00 2026\n", no_field},
        {"From:\n", no_address},
        {"From: root\n", no_address},
        {"From: Dvořák, Jiří\n", no_address},
        {"From: Nikdo: ;\n", no_address},
        {"From: (Jiří Dvořák)\n", no_address},
        {"From: Jiří Dvořák <jd@firma.cz\n", "pole From: chybí „>“"},
        {"From: jd@\n", "pole From: chybí doména za „@“"},
        {"From: jd@ <x>\n", "pole From: chybí doména za „@“"},
        {"From: jd@firma.\n", "pole From: nečekaný konec"},
        {"From: \"Jiří Dvořák <jd@firma.cz>\n", "pole From: neuzavřené uvozovky"},
        {"From: jd@firma.cz (Jiří Dvořák\n", "pole From: neuzavřená závorka „(“"},
        {"From: jd@[192.0.2.1\n", "pole From: neuzavřená závorka „[“"},
        {"From: <>\n", "pole From: prázdná adresa „<>“"},
        {"From: <jd@firma.cz> <jn@firma.cz>\n", "pole From: nečekaný znak „<“"},
        {"From: jd@firma.cz jn@firma.cz\n", "pole From: nečekaný znak „j“"},
        {"From: Jiří; Dvořák <jd@firma.cz>\n", "pole From: nečekaný znak „;“"},
        {"From: Tým: Sekce: jd@firma.cz;;\n", "pole From: nečekaný znak „:“"},
        {"From: jd@firma.cz\x01\n", "pole From: nečekaný bajt 0x01"},
        {"From: \"jd\x01\"@firma.cz\n", "pole From: adresa obsahuje řídicí znaky"},
        {"From: \"jd\tx\"@firma.cz\n", "pole From: adresa obsahuje řídicí znaky"},
        {"From: jd\xF8@firma.cz\n", "pole From: adresa není v UTF-8"},
        {"From: " + std::string(FromFieldReader::field_bound, 'x') + "@firma.cz\n",
         "pole From: je delší než 64 KiB"},
    };
    for (const Case& c : cases) {
        const Sender s = sender_of(c.header);
        EXPECT_FALSE(s.ok) << c.header;
        EXPECT_EQ(s.why, c.why) << c.header;
        EXPECT_EQ(s.name, "") << c.header;
        EXPECT_EQ(s.address, "") << c.header;
    }
}

// The command reads no further than it must, and keeps only the From: field, however long the
// rest of the header or the body.
TEST(MailHeader, ReaderKeepsOnlyTheFromField) {
    const std::string received = "Received: " + std::string(1 << 20, 'r') + "\n";
    FromFieldReader reader;
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(reader.feed(received));
    }
    EXPECT_TRUE(reader.feed("From: Jiří Dvořák\n <jd@firma.cz>\n"));  // may still go on
    EXPECT_FALSE(reader.feed("Subject: x\n"));
    EXPECT_TRUE(reader.found());
    EXPECT_EQ(reader.field(), " Jiří Dvořák\n <jd@firma.cz>");

    FromFieldReader long_field;
    EXPECT_TRUE(long_field.feed("From: jd@firma.cz\n"));
    const std::string folded(4096, ' ');
    bool wants_more = true;
    for (int i = 0; i < 64 && wants_more; ++i) {
        wants_more = long_field.feed(folded + "\n");
    }
    EXPECT_FALSE(wants_more);
    EXPECT_TRUE(long_field.too_long());
    EXPECT_EQ(long_field.field().capacity() < 64u, true);

    FromFieldReader no_field;
    EXPECT_TRUE(no_field.feed("Subject: x\r\n"));
    EXPECT_FALSE(no_field.feed("\r\nFrom: jd@firma.cz\r\n"));
    no_field.finish();
    EXPECT_FALSE(no_field.found());
}

TEST(MailHeader, Unfolding) {
    EXPECT_EQ(unfold("a\r\n b\n\tc"), "a b\tc");
    EXPECT_EQ(unfold("a\r\n\r\n b"), "a\r\n b");  // only the break right before white space
    EXPECT_EQ(unfold("a\rb\n"), "a\rb\n");
}

TEST(MailHeader, TextDecoding) {
    struct Case {
        std::string text, utf8;
    };
    const std::vector<Case> cases = {
        {"Re: =?UTF-8?Q?Sch=C5=AFzka?= v Praze", "Re: Schůzka v Praze"},
        {"=?UTF-8?Q?a?=   =?UTF-8?Q?b?= c", "ab c"},
        {"=?UTF-8?Q?a?= x =?UTF-8?Q?b?=", "a x b"},
        {"=?x-neznama?Q?a?= =?x-neznama?Q?b?=", "=?x-neznama?Q?a?= =?x-neznama?Q?b?="},
        {"=?UTF-8?Q?a?= =?x-neznama?Q?b?= =?UTF-8?Q?c?=", "a =?x-neznama?Q?b?= c"},
        {"=?UTF-8?Q?100=?=", "100="},                // "=" without hex digits stays
        {"=?UTF-8?Q?\?=", ""},                       // empty encoded text
        {"=?UTF-8?Q?a b?=", "=?UTF-8?Q?a b?="},      // white space ends it: no encoded word
        {"=?UTF-8?X?ab?=", "=?UTF-8?X?ab?="},        // no such encoding
        {"=?UTF-8?B?w6E?=", "á"},                    // base64 without padding
        {"=?UTF-8?B?w6E=x?=", "=?UTF-8?B?w6E=x?="},  // text after the padding
        {"=?UTF-8?Q?=FF?=", "?"},                    // bytes that are no UTF-8
        {"Dvo\xC5\x99\xC3\xA1k", "Dvořák"},
        {"Dvo\xF8\xE1k", "Dvořák"},  // windows-1250
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode_text(c.text, platform::system_charsets()), c.utf8) << c.text;
    }
}

TEST(MailHeader, NamesWithoutControlsOrRuns) {
    EXPECT_EQ(tidy_name(" Jiří\x01\x7F Dvořák\t\r\n"), "Jiří Dvořák");
    EXPECT_EQ(tidy_name("Ji\xC2\x85ří"), "Ji ří");  // U+0085, a C1 control
    EXPECT_EQ(tidy_name("Dvo\xFFk"), "Dvo\xEF\xBF\xBDk");
}

TEST(MailHeader, AddressListElements) {
    std::vector<ListedAddress> list;
    std::string why;
    ASSERT_TRUE(read_address_list(
        "Tým: a@b.cz, \"C\" <@x.cz:c@d.cz>;, Dvořák, Jiří <jd@firma.cz> (práce), , e@f.cz (E)",
        platform::system_charsets(), list, why))
        << why;
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].address, "a@b.cz");
    EXPECT_EQ(list[0].group, 1u);
    EXPECT_EQ(list[1].display, "C");
    EXPECT_EQ(list[1].address, "c@d.cz");
    EXPECT_EQ(list[1].group, 1u);
    EXPECT_EQ(list[2].display, "Dvořák");
    EXPECT_EQ(list[2].address, "");
    EXPECT_EQ(list[2].group, 0u);
    EXPECT_EQ(list[3].display, "Jiří");
    EXPECT_EQ(list[3].comment, "práce");
    EXPECT_EQ(list[4].address, "e@f.cz");
    EXPECT_EQ(list[4].comment, "E");

    // A list that breaks keeps what came before, and says why.
    EXPECT_FALSE(read_address_list("a@b.cz, c@", platform::system_charsets(), list, why));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(why, "chybí doména za „@“");
}

}  // namespace
