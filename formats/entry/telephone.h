// Telephone numbers from elsewhere into the book's two fields, Telefon and Mobil: what kind each
// number is, and which of them the fields take. One rule for every format.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/entry/contact.h"

// other: a number of a kind the book has no field for (a modem's, a textphone's, a telex).
enum class PhoneKind { voice, mobile, fax, pager, other, unknown };

// The kind a label or a column name says ("Mobile", "cell", "Mobilní", "Work Fax", "Pager"; a
// place, "Home", "Business Phone", is a voice line); unknown when it says none ("Other", "Main",
// "", a label of a person's own).
PhoneKind phone_kind_of_label(std::string_view label);

// A telephone number by its digits, the one way numbers are compared (find, mutt-query,
// duplicates): every digit in order, whatever stands between them; a leading "+" as the "00" it
// stands for; and the Czech prefix left out: "00420" before more digits, or "420" before nine
// more. "+420 777 111 222", "00420777111222" and "777-111-222" are all "777111222"; "+421 905
// 111 222" is "00421905111222". Empty when the text holds no digit.
std::string telephone_digits(std::string_view number);

// True for a text written as a telephone number is: digits, and between them only spaces and
// + - . / ( ).
bool written_as_telephone(std::string_view text);

// True for a Czech mobile number: nine digits that start with 6 or 7 (60x and 7xx in the
// numbering plan), after +420 or 00420 when they are there; spaces, dashes and dots between
// the digits do not count.
bool czech_mobile_number(std::string_view number);

// The kind of a number under a label: the label's, or where the label says none, a mobile for a
// Czech mobile number and a voice number otherwise.
PhoneKind phone_kind(std::string_view label, std::string_view number);

// The numbers of one contact, in the order of preference, and their place.
class Telephones {
  public:
    // An empty number is no number: false, and it is not kept. label: what the file calls a
    // number of another kind (PhoneKind::other), which it is told by.
    bool add(std::string number, PhoneKind kind, std::string_view label = {});
    // None again, the room kept.
    void clear() { numbers_.clear(); }
    // Which of the numbers added (counted from 0) went into each field; -1 for none.
    struct Placed {
        int telefon = -1;
        int mobil = -1;
    };
    // The first mobile into Mobil, the first voice number into Telefon (a second mobile when
    // there is no other); every number left over, fax, pager and other numbers too, is told.
    // A fax, a pager or a number of another kind is never a telephone.
    Placed place(Contact& c, Misfits& misfits) const;

  private:
    struct Number {
        std::string text;
        PhoneKind kind;
        std::string label;
    };
    std::vector<Number> numbers_;
};
