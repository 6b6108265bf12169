#!/usr/bin/env python3
"""setupsim as a release pipeline runs it: its exit codes, the text lines of --check, and
the JSON and SARIF it writes checked against their schemas (the parts of SARIF 2.1.0 that
code-scanning services read). Usage: setupsim_output_test.py SETUPSIM"""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

SETUPSIM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/native/tools/setupsim/setupsim"
MEDIA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "media")
ENV = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")


def run(*args):
    done = subprocess.run([SETUPSIM, *args], capture_output=True, env=ENV)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


def medium(name):
    return os.path.join(MEDIA, name)


# A small JSON Schema validator: type, required, properties, additionalProperties, items,
# enum, const, minimum, minItems, pattern; "null" among the types.
def validate(value, schema, path="$"):
    types = schema.get("type")
    if types:
        names = types if isinstance(types, list) else [types]
        kinds = {"object": dict, "array": list, "string": str, "boolean": bool,
                 "null": type(None)}
        ok = any((n == "integer" and isinstance(value, int) and not isinstance(value, bool))
                 or (n in kinds and isinstance(value, kinds[n])) for n in names)
        if not ok:
            raise AssertionError(f"{path}: {value!r} is not {types}")
    if "enum" in schema and value not in schema["enum"]:
        raise AssertionError(f"{path}: {value!r} not in {schema['enum']}")
    if "const" in schema and value != schema["const"]:
        raise AssertionError(f"{path}: {value!r} is not {schema['const']!r}")
    if "minimum" in schema and isinstance(value, int) and value < schema["minimum"]:
        raise AssertionError(f"{path}: {value} < {schema['minimum']}")
    if "pattern" in schema and isinstance(value, str) and not re.search(schema["pattern"], value):
        raise AssertionError(f"{path}: {value!r} does not match {schema['pattern']}")
    if isinstance(value, dict):
        for key in schema.get("required", []):
            if key not in value:
                raise AssertionError(f"{path}: no {key}")
        props = schema.get("properties", {})
        for key, item in value.items():
            if key in props:
                validate(item, props[key], f"{path}.{key}")
            elif schema.get("additionalProperties") is False:
                raise AssertionError(f"{path}: unexpected {key}")
    if isinstance(value, list):
        if len(value) < schema.get("minItems", 0):
            raise AssertionError(f"{path}: fewer than {schema['minItems']} items")
        for i, item in enumerate(value):
            validate(item, schema.get("items", {}), f"{path}[{i}]")


SEVERITIES = ["error", "warning", "note"]
TEXT = {"type": "string"}
COUNT = {"type": "integer", "minimum": 0}

FINDINGS_SCHEMA = {
    "type": "object", "additionalProperties": False,
    "required": ["medium", "findings", "errors", "warnings", "notes"],
    "properties": {
        "medium": TEXT, "errors": COUNT, "warnings": COUNT, "notes": COUNT,
        "findings": {"type": "array", "items": {
            "type": "object", "additionalProperties": False,
            "required": ["file", "path", "line", "severity", "rule", "section", "key", "message"],
            "properties": {
                "file": TEXT, "path": TEXT, "rule": {"type": "string", "pattern": "^[a-z-]+$"},
                "line": {"type": ["integer", "null"], "minimum": 1},
                "severity": {"enum": SEVERITIES}, "section": TEXT, "key": TEXT,
                "message": TEXT}}}}}

# From SARIF 2.1.0 (OASIS): sarifLog, run, tool.driver, reportingDescriptor, result,
# location, physicalLocation, artifactLocation, region, message.
MESSAGE = {"type": "object", "required": ["text"], "properties": {"text": TEXT}}
SARIF_SCHEMA = {
    "type": "object", "required": ["version", "runs"],
    "properties": {
        "$schema": {"type": "string", "pattern": "sarif-2\\.1\\.0"},
        "version": {"const": "2.1.0"},
        "runs": {"type": "array", "minItems": 1, "items": {
            "type": "object", "required": ["tool", "results"],
            "properties": {
                "tool": {"type": "object", "required": ["driver"], "properties": {
                    "driver": {"type": "object", "required": ["name"], "properties": {
                        "name": {"const": "setupsim"},
                        "rules": {"type": "array", "items": {
                            "type": "object", "required": ["id"], "properties": {
                                "id": TEXT, "shortDescription": MESSAGE}}}}}}},
                "originalUriBaseIds": {"type": "object", "properties": {
                    "MEDIUM": {"type": "object", "required": ["uri"], "properties": {
                        "uri": {"type": "string", "pattern": "^file:///.*/$"}}}}},
                "results": {"type": "array", "items": {
                    "type": "object", "required": ["message", "ruleId", "level", "locations"],
                    "properties": {
                        "ruleId": TEXT, "ruleIndex": COUNT,
                        "level": {"enum": ["none", "note", "warning", "error"]},
                        "message": MESSAGE,
                        "locations": {"type": "array", "minItems": 1, "items": {
                            "type": "object", "required": ["physicalLocation"], "properties": {
                                "physicalLocation": {
                                    "type": "object", "required": ["artifactLocation"],
                                    "properties": {
                                        "artifactLocation": {
                                            "type": "object", "required": ["uri"],
                                            "properties": {
                                                "uri": {"type": "string",
                                                        "pattern": "^[^\\\\ ]+$"},
                                                "uriBaseId": {"const": "MEDIUM"}}},
                                        "region": {
                                            "type": "object", "required": ["startLine"],
                                            "properties": {"startLine": {
                                                "type": "integer",
                                                "minimum": 1}}}}}}}}}}}}}}}}


class ExitCodes(unittest.TestCase):
    def test_each_ending_has_its_code(self):
        with tempfile.TemporaryDirectory() as empty:
            cases = [
                (["--check", medium("good")], 0),
                (["--check", medium("no_transform")], 1),               # an error
                (["--check", medium("unknown_key")], 1),                # a warning
                (["--check", "--fail-on", "error", medium("unknown_key")], 0),
                (["--check", "--fail-on", "none", medium("no_transform")], 0),
                (["--check", "--fail-on", "note", medium("utf8_catalogue")], 1),
                (["--check", empty], 1),                               # no setup.inf
                (["--check", os.path.join(empty, "missing")], 2),      # no folder
                (["--check", "--format", "xml", medium("good")], 2),
                (["--check", "--fail-on", "fatal", medium("good")], 2),
                (["--args", "/q", "--expect-exit", "0", medium("good")], 0),
                (["--args", "/q", "--expect-exit", "0", medium("missing_package")], 1),
                (["--args", "/q", "--expect-exit", "1619", medium("missing_package")], 0),
                (["--expect-exit", "x", medium("good")], 2),
                (["--reg", "SOFTWARE\\X\\v=hex:zz", medium("good")], 2),
                (["--reg", "SOFTWARE\\X\\v=dword:abc", medium("good")], 2),
                (["--os", "win10", medium("good")], 0),
            ]
            for args, code in cases:
                with self.subTest(args=args):
                    self.assertEqual(run(*args)[0], code)


class Formats(unittest.TestCase):
    def test_text_lines_name_file_line_severity_section_and_key(self):
        code, out, _ = run("--check", medium("unknown_key"))
        path = os.path.join(medium("unknown_key"), "setup.inf")
        self.assertEqual(out.splitlines()[0],
                         f"{path}:6: warning: [Setup] SystemVerison: setup.exe never reads "
                         "this key: did you mean SystemVersion?")
        self.assertEqual(out.splitlines()[-1], "1 finding (0 errors, 1 warning, 0 notes)")

    def test_json_and_sarif_match_their_schemas(self):
        for name in ["good", "repeated_section", "no_transform", "utf8_catalogue",
                     "utf8_bom", "language_entry"]:
            with self.subTest(medium=name):
                _, out, _ = run("--check", "--format", "json", medium(name))
                findings = json.loads(out)
                validate(findings, FINDINGS_SCHEMA)
                _, out, _ = run("--check", "--format", "sarif", medium(name))
                sarif = json.loads(out)
                validate(sarif, SARIF_SCHEMA)
                results = sarif["runs"][0]["results"]
                rules = sarif["runs"][0]["tool"]["driver"]["rules"]
                self.assertEqual(len(results), len(findings["findings"]))
                for result, finding in zip(results, findings["findings"]):
                    self.assertEqual(result["ruleId"], finding["rule"])
                    self.assertEqual(rules[result["ruleIndex"]]["id"], result["ruleId"])
                    self.assertEqual(result["level"], finding["severity"])

    def test_json_texts_are_unicode(self):
        _, out, _ = run("--check", "--format", "json", medium("language_entry"))
        finding = json.loads(out)["findings"][0]
        self.assertEqual(finding["line"], 11)
        self.assertIn('"English (1033)"', finding["message"])


if __name__ == "__main__":
    unittest.main()
