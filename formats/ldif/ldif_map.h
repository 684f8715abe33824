// An LDIF record as an address book entry: the attributes of the person schemas that address
// books write (inetOrgPerson's cn, givenName, sn, mail, telephoneNumber, mobile, street,
// postalCode; Thunderbird's mozilla* attributes; abook's streetaddress, cellphone, homeurl).
// What the book has no field for is told by the attribute's name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/entry/contact.h"
#include "formats/ldif/ldif.h"

// True for the attributes whose values the mapping reads (the reader keeps only those).
bool wanted_ldif_attribute(std::string_view name);

// The entry a record gives; what does not fit is told in misfits. A group of names (object
// class groupOfNames, groupOfUniqueNames or groupOfURLs, and none of a person's), as a
// directory's groups and Thunderbird's mailing lists are, gives no entry: an empty contact,
// and a misfit of Misfit::Kind::group.
Contact contact_of_ldif(const LdifRecord& record, Misfits& misfits);
