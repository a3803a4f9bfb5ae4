#!/usr/bin/python3
"""Checks a JSON document against a JSON schema of draft 4.

Usage: json_schema_check.py SCHEMA DOCUMENT

Prints one line per error (the path in the document, then the error) and
exits with status 1 when there is any, 0 when there is none. Formats are
checked where the jsonschema package can check them.
"""
import json
import sys

import jsonschema


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    with open(sys.argv[2], encoding="utf-8") as f:
        document = json.load(f)
    validator = jsonschema.Draft4Validator(schema, format_checker=jsonschema.FormatChecker())
    errors = sorted(validator.iter_errors(document), key=lambda e: [str(p) for p in e.path])
    for error in errors:
        print("/".join(str(p) for p in error.path) + ": " + error.message)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
