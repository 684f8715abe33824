"""A phone for the sync tests: changes the cards of a folder with a vCard library of its own
(vobject), as a phone's address book would, so that what comes back is not what we wrote.

Run with the Python that has vobject (Debian's python3-vobject: /usr/bin/python3):

    phone.py FOLDER edit NAME '{"email": "...", "email_more": "...", "bday": "1980-01-31",
                                "note": "..."}'
    phone.py FOLDER new '{"fn": "...", "n": ["Family", "Given"], "email": "...", "org": "...",
                          "tel_cell": "...", "photo": true, "uid": "..."}'
    phone.py FOLDER delete NAME
    phone.py FOLDER show NAME

NAME is a text the card's FN holds. show prints the card's properties as JSON: for each name,
the list of its values, as the library reads them."""

import base64
import json
import os
import sys

import vobject

# The smallest JPEG there is: a photo that must come back byte for byte.
PHOTO = base64.b64decode(
    "/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP//////////////////////////////////////////////////////"
    "////////////////////////////////wgALCAABAAEBAREA/8QAFBABAAAAAAAAAAAAAAAAAAAAAP/aAAgBAQAB"
    "PxA=")


def cards(folder):
    for name in sorted(os.listdir(folder)):
        if name.endswith(".vcf"):
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                yield path, vobject.readOne(f.read())


def find(folder, name):
    found = [(path, card) for path, card in cards(folder) if name in card.fn.value]
    if len(found) != 1:
        sys.exit(f"{len(found)} cards hold {name!r}")
    return found[0]


def write(path, card):
    with open(path + ".new", "w", encoding="utf-8", newline="") as f:
        f.write(card.serialize())
    os.replace(path + ".new", path)


def set_fields(card, fields):
    if "email" in fields:
        if hasattr(card, "email"):
            card.email.value = fields["email"]
        else:
            card.add("email").value = fields["email"]
    if "email_more" in fields:  # one more e-mail, after those the card has
        card.add("email").value = fields["email_more"]
    for key in ("bday", "note", "org", "title", "categories"):
        if key in fields:
            value = fields[key]
            card.add(key).value = [value] if key in ("org", "categories") else value
    if "tel_cell" in fields:
        tel = card.add("tel")
        tel.value = fields["tel_cell"]
        tel.type_param = "CELL"
    if fields.get("photo"):
        photo = card.add("photo")
        photo.value = PHOTO
        photo.encoding_param = "b"
        photo.type_param = "JPEG"


def main():
    folder, command = sys.argv[1], sys.argv[2]
    if command == "edit":
        path, card = find(folder, sys.argv[3])
        set_fields(card, json.loads(sys.argv[4]))
        write(path, card)
    elif command == "new":
        fields = json.loads(sys.argv[3])
        card = vobject.vCard()
        card.add("fn").value = fields["fn"]
        family, given = fields["n"]
        card.add("n").value = vobject.vcard.Name(family=family, given=given)
        card.add("uid").value = fields["uid"]
        set_fields(card, fields)
        write(os.path.join(folder, fields["uid"] + ".vcf"), card)
    elif command == "delete":
        os.remove(find(folder, sys.argv[3])[0])
    elif command == "show":
        _, card = find(folder, sys.argv[3])
        shown = {}
        for child in card.getChildren():
            value = child.value
            if isinstance(value, bytes):
                value = base64.b64encode(value).decode()
            elif not isinstance(value, str):
                value = str(value)
            shown.setdefault(child.name, []).append(value)
        print(json.dumps(shown, ensure_ascii=False))
    else:
        sys.exit(f"no command {command}")


main()
