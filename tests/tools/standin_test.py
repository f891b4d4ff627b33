#!/usr/bin/env python3
"""The local stand-in service as the program meets it: sign-in with a printed
PIN, the photo that Enter sends, the catalogue, the resources the headset
chooser and the tutorials page download (with the lengths the client compares),
the in-app message, and what it refuses to serve.

Usage: standin_test.py STANDIN_SCRIPT
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

STANDIN = None
RESOURCES = None


class RunningStandIn:
    """The stand-in in a folder of its own, with a pipe to its standard input."""

    def __init__(self, folder, *options):
        self.folder = folder
        self.port_file = os.path.join(folder, "port")
        self.output = open(os.path.join(folder, "output.txt"), "w+", encoding="utf-8")
        self.process = subprocess.Popen([sys.executable, STANDIN, "--folder", os.path.join(folder, "service"),
                                         "--port-file", self.port_file, *options],
                                        stdin=subprocess.PIPE, stdout=self.output, stderr=subprocess.STDOUT)
        for _ in range(200):
            if os.path.exists(self.port_file):
                break
            time.sleep(0.05)
        with open(self.port_file, encoding="utf-8") as f:
            self.base = "http://127.0.0.1:%d" % json.load(f)["service"]

    def stop(self):
        self.process.stdin.close()
        self.process.terminate()
        self.process.wait(10)
        self.output.close()

    def text(self):
        self.output.flush()
        with open(self.output.name, encoding="utf-8") as f:
            return f.read()

    def press_enter(self):
        self.process.stdin.write(b"\n")
        self.process.stdin.flush()

    def post(self, path, body):
        request = urllib.request.Request(self.base + path, data=json.dumps(body).encode("utf-8"),
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=10) as reply:
                return reply.status, json.loads(reply.read())
        except urllib.error.HTTPError as error:
            return error.code, json.loads(error.read() or b"{}")

    def get(self, address):
        """Status, announced length and body of a GET."""
        try:
            with urllib.request.urlopen(address, timeout=10) as reply:
                return reply.status, int(reply.headers["Content-Length"]), reply.read()
        except urllib.error.HTTPError as error:
            return error.code, -1, b""


def user(address, **more):
    info = {"user_id": address}
    info.update(more)
    return {"user_info": info}


class StandInTest(unittest.TestCase):
    def setUp(self):
        self.temporary = tempfile.TemporaryDirectory(prefix="ambiro-standin-test")
        self.standin = None

    def tearDown(self):
        if self.standin:
            self.standin.stop()
        self.temporary.cleanup()

    def start(self, *options):
        self.standin = RunningStandIn(self.temporary.name, *options)
        return self.standin

    def wait_for_output(self, text, timeout=10):
        end = time.time() + timeout
        while time.time() < end:
            if text in self.standin.text():
                return True
            time.sleep(0.05)
        return False

    def sign_in(self, address):
        self.assertEqual(self.standin.post("/credential-generator/v1.0", user(address))[0], 200)
        self.assertTrue(self.wait_for_output("[stand-in] PIN for %s: " % address))
        pin = re.findall(r"PIN for %s: (\d{6})" % re.escape(address), self.standin.text())[-1]
        return pin

    def test_a_printed_pin_signs_in_once_and_a_photo_from_enter_fills_the_catalogue(self):
        standin = self.start()
        address = "player@example.org"
        pin = self.sign_in(address)
        wrong = "%06d" % ((int(pin) + 1) % 1000000)
        self.assertEqual(standin.post("/user-login/v1.0", user(address, otp=wrong))[0], 401)
        self.assertEqual(standin.post("/user-login/v1.0", user(address, otp=pin))[0], 200)
        self.assertEqual(standin.post("/user-login/v1.0", user(address, otp=pin))[0], 401, "one use")
        self.assertEqual(standin.post("/credential-generator/v1.0", user("not an address"))[0], 400)

        status, reply = standin.post("/status-check/v1.0", user(address))
        self.assertEqual((status, reply["user_hrtf_info"]["status_code"]), (200, 404))
        self.assertNotIn("in_app_messages_fetch_info", reply, "no message unless asked for")
        self.assertEqual(standin.post("/pull-client/v1.1", user(address))[0], 404)

        status, qr = standin.post("/qr-code-generator/v1.0", user(address))
        self.assertEqual(status, 200)
        self.assertEqual(qr["qr_image_url"], qr["qr_code_resources_info"]["qr_image_url"])
        status, _, png = standin.get(qr["qr_image_url"])
        self.assertEqual((status, png[:8]), (200, b"\x89PNG\r\n\x1a\n"))

        standin.press_enter()
        self.assertTrue(self.wait_for_output("an ear photo arrived for %s" % address))
        counters = standin.post("/status-check/v1.0", user(address))[1]["user_hrtf_info"]
        self.assertEqual((counters["status_code"], counters["hrtf_requested"]), (200, 1))

        status, pull = standin.post("/pull-client/v1.1", user(address))
        self.assertEqual(status, 200)
        self.assertEqual(len(pull["urls"]), 1)
        status, length, sofa = standin.get(pull["urls"][0]["hrtf_url"])
        self.assertEqual((status, length), (200, len(sofa)))
        self.assertEqual(sofa[:4], b"\x89HDF")

        # Only what was issued is served.
        for path in ("/hrtf/standin-kemar-2", "/hrtf/../accounts.json", "/standin/qr/none.png"):
            self.assertEqual(standin.get(standin.base + path)[0], 404, path)

        # Accounts keep no PIN in the clear.
        with open(os.path.join(self.temporary.name, "service", "accounts.json"), encoding="utf-8") as f:
            self.assertNotIn(pin, f.read())

    def test_resources_offer_both_databases_and_every_file_they_name_with_its_length(self):
        standin = self.start()
        status, reply = standin.post("/v1.0/resources", user("player@example.org"))
        self.assertEqual((status, reply["status_code"], reply["return_code"]), (200, 200, 1))
        offered = reply["resource_info"]
        self.assertEqual(sorted(offered), ["headphones", "tutorials"])

        downloads = []
        for group, expected_rows in (("headphones", ("num_headsets,int,3,0", "m0.uid,string,hs-shelf,0")),
                                     ("tutorials", ("num_tutorials,int,1,0",))):
            self.assertRegex(offered[group]["file_version"], r"^\d+(\.\d+)+$")
            status, length, body = standin.get(offered[group]["download_url"])
            self.assertEqual((status, length), (200, len(body)), group)
            text = body.decode("utf-8")
            self.assertIn("ver,string,%s,0" % offered[group]["file_version"], text)
            self.assertNotIn("@BASE@", text)
            for row in expected_rows:
                self.assertIn(row, text.splitlines())
            downloads += re.findall(r",string,(http://[^,]+),", text)

        # Each download the databases name (logos, pictures, corrections, the
        # tutorial's picture and page) is served with its announced length,
        # byte for byte the repository's file.
        self.assertGreaterEqual(len(downloads), 2 + 3 * 3 + 2)
        for address in downloads:
            self.assertTrue(address.startswith(standin.base + "/standin/"), address)
            status, length, body = standin.get(address)
            self.assertEqual((status, length), (200, len(body)), address)
            name = address.rsplit("/", 1)[1]
            if "/standin/assets/" in address:
                with open(os.path.join(RESOURCES, "assets", name), "rb") as f:
                    self.assertEqual(body, f.read(), name)
        with open(os.path.join(RESOURCES, "assets", "shelf.mat"), "rb") as f:
            self.assertTrue(f.read().startswith(b"MATLAB 5.0 MAT-file"))

        for path in ("/standin/assets/../headsets.csv", "/standin/assets/%2e%2e%2fheadsets.csv",
                     "/standin/assets/missing.png", "/standin/resources/accounts.json"):
            self.assertEqual(standin.get(standin.base + path)[0], 404, path)

    def test_the_committed_resources_are_what_their_maker_writes(self):
        made = os.path.join(self.temporary.name, "made")
        maker = os.path.join(os.path.dirname(os.path.abspath(STANDIN)), "make-standin-resources")
        subprocess.run([sys.executable, maker, made], check=True, capture_output=True, timeout=120)
        for folder, _, names in os.walk(made):
            for name in names:
                relative = os.path.relpath(os.path.join(folder, name), made)
                with open(os.path.join(made, relative), "rb") as a, open(os.path.join(RESOURCES, relative), "rb") as b:
                    self.assertEqual(a.read(), b.read(), relative)
        committed = {os.path.relpath(os.path.join(folder, name), RESOURCES)
                     for folder, _, names in os.walk(RESOURCES) for name in names}
        self.assertEqual(committed, {os.path.relpath(os.path.join(folder, name), made)
                                     for folder, _, names in os.walk(made) for name in names})

    def test_without_a_resource_folder_nothing_is_offered(self):
        standin = self.start("--resources", os.path.join(self.temporary.name, "nowhere"))
        status, reply = standin.post("/v1.0/resources", user("player@example.org"))
        self.assertEqual((status, reply["resource_info"]), (200, {}))
        self.assertIn("no headphones database", standin.text())

    def test_the_in_app_message_leads_to_the_stand_ins_store_page(self):
        standin = self.start("--in-app-message")
        status, reply = standin.post("/status-check/v1.0", user("player@example.org"))
        self.assertEqual(status, 200)
        info = reply["in_app_messages_fetch_info"]
        self.assertEqual((info["status_code"], info["return_code"], len(info["in_app_messages"])), (200, 1, 1))
        message = info["in_app_messages"][0]
        self.assertTrue(message["message_info"]["message_1"]["show"])
        link = message["message_info"]["message_1"]["CTA_1"]["href"]
        self.assertEqual(link, standin.base + "/standin/store")
        status, _, body = standin.get(link + "?email=player%40example.org&discount=STANDIN")
        self.assertEqual(status, 200)
        self.assertIn(b"stand-in", body)

    def test_oversized_and_malformed_bodies_are_refused(self):
        standin = self.start()
        request = urllib.request.Request(standin.base + "/credential-generator/v1.0", data=b"x" * (65 * 1024))
        with self.assertRaises(urllib.error.HTTPError) as refused:
            urllib.request.urlopen(request, timeout=10)
        self.assertEqual(refused.exception.code, 413)
        request = urllib.request.Request(standin.base + "/credential-generator/v1.0", data=b"[1, 2")
        with self.assertRaises(urllib.error.HTTPError) as refused:
            urllib.request.urlopen(request, timeout=10)
        self.assertEqual(refused.exception.code, 400)


if __name__ == "__main__":
    STANDIN = sys.argv.pop(1)
    RESOURCES = os.path.join(os.path.dirname(os.path.abspath(STANDIN)), "resources")
    unittest.main(verbosity=2)
