#!/usr/bin/env python3
"""setupsim as a release pipeline runs it: its exit codes, the text lines of --check, and
the JSON and SARIF it writes checked against their schemas (the parts of SARIF 2.1.0 that
code-scanning services read, and the whole SARIF 2.1.0 JSON schema as the SARIF
multitool ships it, in sarif-schema-2.1.0.json beside this file).
Usage: setupsim_output_test.py SETUPSIM"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

try:
    import jsonschema
except ImportError:  # the interpreter CMake found is not Debian's: use its python3-jsonschema
    sys.path.append("/usr/lib/python3/dist-packages")
    import jsonschema

SETUPSIM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/native/tools/setupsim/setupsim"
HERE = os.path.dirname(os.path.abspath(__file__))
MEDIA = os.path.join(HERE, "media")
ROOT = os.path.dirname(os.path.dirname(HERE))
SARIF_2_1_0 = os.path.join(HERE, "sarif-schema-2.1.0.json")
ENV = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")


def run(*args, cwd=None):
    done = subprocess.run([os.path.abspath(SETUPSIM), *args], capture_output=True, env=ENV,
                          cwd=cwd)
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
                    "SRCROOT": {"type": "object", "required": ["uri"], "properties": {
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
                                                "uriBaseId": {"const": "SRCROOT"}}},
                                        "region": {
                                            "type": "object", "required": ["startLine"],
                                            "additionalProperties": False,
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
                (["--check", "--exclude", "unknown-key", medium("unknown_key")], 0),
                (["--check", "--exclude", "unknown-kee", medium("unknown_key")], 2),
                (["--plugin", "AfterUpgarde=1", medium("good")], 2),
                (["--system", "--args", "/qn /l*v C:\\Windows\\Temp\\agent.log",
                  "--expect-exit", "0", medium("good")], 0),
                (["--version"], 0),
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


def copy_medium(name, to):
    shutil.copytree(medium(name), to)
    return to


class SarifForCodeScanning(unittest.TestCase):
    """The SARIF of a medium in a subfolder of a checkout, as code scanning reads it."""

    def setUp(self):
        self.checkout = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.checkout)
        with open(SARIF_2_1_0, encoding="utf-8") as f:
            self.schema = json.load(f)

    def sarif(self, *args, cwd=None):
        code, out, err = run("--check", "--format", "sarif", *args, cwd=cwd)
        self.assertIn(code, (0, 1), err)
        log = json.loads(out)
        jsonschema.validate(log, self.schema)
        validate(log, SARIF_SCHEMA)
        return log

    def test_paths_are_the_checkouts_and_spelt_as_on_disk(self):
        cd1 = copy_medium("unknown_key", os.path.join(self.checkout, "media", "cd1"))
        os.rename(os.path.join(cd1, "setup.inf"), os.path.join(cd1, "SETUP.INF"))
        cases = [
            (["media/cd1"], self.checkout, "media/cd1/SETUP.INF"),
            (["media/cd1/"], self.checkout, "media/cd1/SETUP.INF"),
            (["./media//cd1"], self.checkout, "media/cd1/SETUP.INF"),
            ([cd1], self.checkout, "media/cd1/SETUP.INF"),
            (["--sarif-root", "media", "media/cd1"], self.checkout, "cd1/SETUP.INF"),
            (["cd1"], os.path.join(self.checkout, "media"), "cd1/SETUP.INF"),
        ]
        for args, cwd, uri in cases:
            with self.subTest(args=args):
                run_ = self.sarif(*args, cwd=cwd)["runs"][0]
                location = run_["results"][0]["locations"][0]["physicalLocation"]
                self.assertEqual(location["artifactLocation"]["uri"], uri)
                self.assertEqual(location["artifactLocation"]["uriBaseId"], "SRCROOT")
                self.assertEqual(location["region"]["startLine"], 6)
                self.assertTrue(run_["originalUriBaseIds"]["SRCROOT"]["uri"].startswith("file:///"))

    def test_whole_files_folders_and_missing_files_say_what_they_are(self):
        cd1 = copy_medium("no_transform", os.path.join(self.checkout, "media", "cd1"))
        os.remove(os.path.join(cd1, "1033.mst"))
        results = self.sarif("media/cd1", cwd=self.checkout)["runs"][0]["results"]
        self.assertTrue(results)
        for result in results:
            location = result["locations"][0]
            physical = location["physicalLocation"]
            path = os.path.join(self.checkout, physical["artifactLocation"]["uri"])
            self.assertTrue(os.path.isfile(path), path)  # never a folder or a missing file
            self.assertGreaterEqual(physical["region"]["startLine"], 1)
        about = sorted(r["locations"][0].get("message", {}).get("text", "") for r in results)
        self.assertEqual(about, ["about 1033.mst, which is not on the medium",
                                 "about the folder 1031\\ of the medium",
                                 "about the folder 1033\\ of the medium"])

    def test_a_folder_without_setup_inf_names_the_folder_and_says_so(self):
        os.makedirs(os.path.join(self.checkout, "empty"))
        for args, cwd, uri in [(["empty/"], self.checkout, "empty/"),
                               (["."], os.path.join(self.checkout, "empty"), "./")]:
            with self.subTest(args=args):
                results = self.sarif(*args, cwd=cwd)["runs"][0]["results"]
                location = results[0]["locations"][0]
                self.assertEqual(location["physicalLocation"]["artifactLocation"]["uri"], uri)
                self.assertNotIn("region", location["physicalLocation"])
                self.assertIn("setup.inf is not in it", location["message"]["text"])

    def test_the_tool_and_its_rules_are_described(self):
        driver = self.sarif(medium("good"))["runs"][0]["tool"]["driver"]
        with open(os.path.join(ROOT, "VERSION"), encoding="utf-8") as f:
            version = f.read().strip()
        self.assertEqual(driver["version"], version)
        self.assertEqual(run("--version")[1], f"setupsim {version}\n")
        for rule in driver["rules"]:
            for field in ("shortDescription", "fullDescription", "help"):
                self.assertTrue(rule[field]["text"], f"{rule['id']}: {field}")


class TextOutput(unittest.TestCase):
    def test_control_bytes_of_the_medium_stay_on_their_line(self):
        with tempfile.TemporaryDirectory() as folder:
            cd1 = copy_medium("good", os.path.join(folder, "cd1"))
            with open(os.path.join(cd1, "setup.inf"), "ab") as f:
                f.write(b"Col\x1bour=\x07blue\r\n")
            _, out, _ = run("--check", cd1)
            lines = out.splitlines()
            self.assertEqual(len(lines), 2, out)
            self.assertIn("[Setup] Col\\x1bour: setup.exe never reads this key", lines[0])
            self.assertFalse(re.search("[\x00-\x08\x0b-\x1f\x7f]", out), out)

    def test_findings_are_in_the_order_of_files_and_lines(self):
        for name in sorted(os.listdir(MEDIA)):
            with self.subTest(medium=name):
                _, out, _ = run("--check", "--format", "json", medium(name))
                places = [(f["file"], f["line"] or 0) for f in json.loads(out)["findings"]]
                self.assertEqual(places, sorted(places))


if __name__ == "__main__":
    unittest.main()
