// One way to make an entry of what a format holds, for every format (the CSV of other programs,
// LDIF, vCard, abook's file, mutt's aliases): the format hands in what it finds as it reads,
// in the terms the book has (the parts of a name, e-mails, telephones of a kind, addresses, web
// pages, the names of what the book has no field for), and the builder places it by the rules
// every format shares and tells what does not fit as misfits, in one order: further e-mails,
// telephones, the parts and further addresses, web pages, line breaks, what the book has no
// field for, and then what the format told itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/entry/address.h"
#include "formats/entry/contact.h"
#include "formats/entry/misfit.h"
#include "formats/entry/telephone.h"

class ContactBuilder {
  public:
    // Empties the builder for the next contact; its room stays, so that one builder used for
    // contact after contact does not allocate for each.
    void clear();

    // A value of the file on one line: each line break and tab becomes a space (told once for
    // the contact, unless nothing is left of the value), white space at the ends goes.
    std::string line(std::string text) {
        bool changed = false;
        make_one_line(text, changed);
        broken_lines_ = broken_lines_ || (changed && !text.empty());  // breaks alone are no value
        return text;
    }
    // Tells the line breaks of a value made one line elsewhere.
    void broke_lines() { broken_lines_ = true; }

    // The parts of a name, each joined to what the same part has with a space: the given names
    // and the additional ones after them, the surname, the titles before the name and after it.
    // The whole name is the first one given that is not empty; it gives the name where the
    // parts give neither given names nor a surname (see place_person_name).
    void given_name(std::string text) { join(given_, std::move(text)); }
    void additional_name(std::string text) { join(additional_, std::move(text)); }
    void surname(std::string text) { join(surname_, std::move(text)); }
    void title(std::string text) { join(prefix_, std::move(text)); }
    void title_after(std::string text) { join(suffix_, std::move(text)); }
    void whole_name(std::string_view text);

    // E-mails, web pages and telephones, by rank (the lowest first; those of one rank in the
    // order given). The first e-mail and web page that is not empty is kept; the telephones go
    // to Telefon and Mobil as Telephones places them. source: what the format knows the value
    // by (a vCard's property), given back for the values placed. A number of a kind the book
    // has no field for (PhoneKind::other) is told by its label.
    void email(std::string text, int rank = 0, int source = -1);
    void url(std::string text, int rank = 0, int source = -1);
    void telephone(std::string number, PhoneKind kind, int rank = 0, int source = -1,
                   std::string_view label = {});
    // The address of a group, by the group's rank: the first with anything in it is kept. The
    // address stays where it is until an address of another group is asked for.
    PostalAddress& address(int group = 0, int source = -1);
    // The house number said apart from the street of the address kept (place_address).
    void house_number(std::string cp);
    // A field's text as the file has it, over whatever the rest gives that field.
    void field(std::size_t i, std::string text) { own_.emplace_back(i, std::move(text)); }

    // A field of the file the book has no field for, by its name.
    void not_kept(std::string_view name);
    // Anything else the format has to tell: it comes after the rest.
    void tell(Misfit misfit) { told_.push_back(std::move(misfit)); }

    // The source of each value that went into the book; -1 where none did, or it had none.
    struct Placed {
        int email = -1;
        int url = -1;
        int telefon = -1;
        int mobil = -1;
        int address = -1;
    };
    // The contact, with what does not fit appended to misfits. The builder is then used up:
    // clear() makes it ready for the next.
    Contact build(Misfits& misfits, Placed* placed = nullptr);

  private:
    struct Value {
        int rank;
        int source;
        std::string text;
    };
    struct Phone {
        int rank;
        int source;
        std::string number;
        PhoneKind kind;
        std::string label;
    };
    static void join(std::string& out, std::string&& text);
    static int place_first(Contact& c, std::size_t i, std::vector<Value>& values,
                           Misfit::Kind further, Misfits& misfits);

    bool broken_lines_ = false;
    std::string given_;
    std::string additional_;
    std::string surname_;
    std::string prefix_;
    std::string suffix_;
    std::string whole_;
    std::vector<Value> emails_;
    std::vector<Value> urls_;
    std::vector<Phone> phones_;
    Telephones telephones_;
    std::vector<int> added_;  // the source of each number telephones_ took
    // The addresses in the order of their groups.
    std::vector<int> groups_;
    std::vector<int> address_sources_;
    std::vector<PostalAddress> addresses_;
    std::string house_number_;
    bool said_apart_ = false;
    std::vector<std::pair<std::size_t, std::string>> own_;
    Misfits not_kept_;
    Misfits told_;
};
