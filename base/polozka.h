// The entry record of the address book and the table of its fields.
#pragma once

#include <cstddef>

// One entry: ten zero-terminated text fields laid end to end, 323 bytes with no gaps. The bytes
// after a field's terminator are not significant and are written to disk as they are.
struct polozka {
    char titul[6];
    char jmeno[21];
    char prijmeni[21];
    char adresa[31];
    char cp[6];
    char psc[6];
    char email[31];
    char url[31];
    char telefon[21];
    char mobil[149];
};

inline constexpr std::size_t record_size = 323;

static_assert(sizeof(polozka) == record_size, "a record is exactly 323 bytes");
static_assert(offsetof(polozka, titul) == 0);
static_assert(offsetof(polozka, jmeno) == 6);
static_assert(offsetof(polozka, prijmeni) == 27);
static_assert(offsetof(polozka, adresa) == 48);
static_assert(offsetof(polozka, cp) == 79);
static_assert(offsetof(polozka, psc) == 85);
static_assert(offsetof(polozka, email) == 91);
static_assert(offsetof(polozka, url) == 122);
static_assert(offsetof(polozka, telefon) == 153);
static_assert(offsetof(polozka, mobil) == 174);

// A field of the record with the label shown before it, in record order.
struct field_info {
    const char* label;
    std::size_t offset;
    std::size_t size;  // including the terminator
};

inline constexpr field_info fields[] = {
    {"Titul:", offsetof(polozka, titul), sizeof(polozka::titul)},
    {"Jmeno:", offsetof(polozka, jmeno), sizeof(polozka::jmeno)},
    {"Prijmeni:", offsetof(polozka, prijmeni), sizeof(polozka::prijmeni)},
    {"Adresa:", offsetof(polozka, adresa), sizeof(polozka::adresa)},
    {"CP.:", offsetof(polozka, cp), sizeof(polozka::cp)},
    {"PSC:", offsetof(polozka, psc), sizeof(polozka::psc)},
    {"E-mail:", offsetof(polozka, email), sizeof(polozka::email)},
    {"URL:", offsetof(polozka, url), sizeof(polozka::url)},
    {"Telefon:", offsetof(polozka, telefon), sizeof(polozka::telefon)},
    {"Mobil:", offsetof(polozka, mobil), sizeof(polozka::mobil)},
};

inline char* field_text(polozka& pol, const field_info& field) {
    return reinterpret_cast<char*>(&pol) + field.offset;
}
