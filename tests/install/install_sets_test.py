#!/usr/bin/env python3
"""What scripts/run.sh and scripts/install-deps.sh ask apt-get to do, recorded by a fake apt-get,
apt-cache, dpkg-query and id on PATH (and a fake cmake, so that run.sh stops after its install):
run.sh installs the runtime set only, no install removes a package, and an install that would
remove one is refused with the packages named."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# Servers and test peers by name or name prefix, kept apart from the install script's own lists:
# none of them may come with the command a new user runs first.
PEERS = ("kamailio", "icecast2", "pure-ftpd", "vsftpd", "proftpd", "coturn", "nginx", "apache2",
         "lighttpd", "stun-", "sip-tester", "baresip", "ffmpeg", "gstreamer1.0-", "pulseaudio",
         "jackd", "xvfb", "x11-apps", "dnsmasq", "tshark", "wireshark", "dbus", "espeak",
         "sox", "libsox", "twolame", "madplay", "mpg123", "valgrind", "debootstrap",
         "imagemagick", "libgtest", "libgmock", "libbenchmark", "libfuzzer", "libspandsp",
         "clang-format")

# The fake's archive: asking for the key package plans the removal of the installed value.
CONFLICTS = {"pure-ftpd": ["vsftpd"], "nginx": ["nginx-light"]}

FAKE_APT_GET = r'''#!/usr/bin/env python3
import json, os, sys
args = sys.argv[1:]
installed = os.environ["FAKE_INSTALLED"].split()
conflicts = json.loads(os.environ["FAKE_CONFLICTS"])
with open(os.environ["FAKE_LOG"], "a") as log:
    log.write(json.dumps(["apt-get"] + args) + "\n")
if "install" not in args:
    sys.exit(0)
packages = [a for a in args[args.index("install") + 1:] if not a.startswith("-")]
removals = sorted({old for p in packages for old in conflicts.get(p, []) if old in installed})
if "-s" in args:
    print("NOTE: This is only a simulation!")
    for old in removals:
        print("Remv %s [1.0]" % old)
    for p in packages:
        print("Inst %s (1.0 Debian:12/stable [amd64])" % p)
    sys.exit(0)
policy = os.environ["INSTALL_DEPS_POLICY_RC_D"]
if os.path.exists(policy):
    with open(policy) as f, open(os.environ["FAKE_LOG"], "a") as log:
        log.write(json.dumps(["policy-rc.d", f.read()]) + "\n")
if removals and "--no-remove" in args:
    print("E: Packages need to be removed but remove is disabled.", file=sys.stderr)
    sys.exit(100)
with open(os.environ["FAKE_LOG"], "a") as log:
    for old in removals:
        log.write(json.dumps(["removed", old]) + "\n")
'''

FAKE_DPKG_QUERY = r'''#!/usr/bin/env bash
# dpkg-query -W -f=FORMAT package...: one line for each installed one, exit 1 if any is unknown.
status=0
for want in "${@:3}"; do
    found=0
    for p in $FAKE_INSTALLED; do
        [ "$p" = "$want" ] && { printf '%s=install ok installed\n' "$p"; found=1; }
    done
    [ $found -eq 1 ] || { echo "dpkg-query: no packages found matching $want" >&2; status=1; }
done
exit $status
'''

FAKE_APT_CACHE = "#!/usr/bin/env bash\necho \"$2:\"; echo '  Installed: (none)'; echo '  Candidate: 1.0-1'\n"
FAKE_ID = "#!/usr/bin/env bash\necho 0\n"
FAKE_CMAKE = "#!/usr/bin/env bash\necho \"cmake $*\" >> \"$FAKE_CMAKE_LOG\"; exit 7\n"


class InstallSets(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="install-sets-")
        self.addCleanup(shutil.rmtree, self.dir)
        self.bin = os.path.join(self.dir, "bin")
        os.mkdir(self.bin)
        for name, text in (("apt-get", FAKE_APT_GET), ("dpkg-query", FAKE_DPKG_QUERY),
                           ("apt-cache", FAKE_APT_CACHE), ("id", FAKE_ID), ("cmake", FAKE_CMAKE)):
            path = os.path.join(self.bin, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        self.log = os.path.join(self.dir, "apt.log")
        self.policy = os.path.join(self.dir, "policy-rc.d")
        self.cmake_log = os.path.join(self.dir, "cmake.log")

    def run_script(self, command, installed=()):
        env = dict(os.environ, PATH=self.bin + os.pathsep + os.environ["PATH"],
                   FAKE_INSTALLED=" ".join(installed), FAKE_CONFLICTS=json.dumps(CONFLICTS),
                   FAKE_LOG=self.log, FAKE_CMAKE_LOG=self.cmake_log,
                   INSTALL_DEPS_POLICY_RC_D=self.policy)
        result = subprocess.run(command, cwd=ROOT, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                timeout=120)
        calls = []
        if os.path.exists(self.log):
            with open(self.log) as f:
                calls = [json.loads(line) for line in f]
        return result, calls

    @staticmethod
    def installs(calls):
        """The packages of the real (not simulated) apt-get install calls."""
        packages = []
        for call in calls:
            if call[0] == "apt-get" and "install" in call and "-s" not in call:
                packages += [a for a in call[call.index("install") + 1:] if not a.startswith("-")]
        return packages

    def test_run_installs_the_runtime_set_only_and_removes_nothing(self):
        # A fresh machine, and one that already runs servers the test set conflicts with.
        for installed in ((), ("vsftpd", "nginx-light")):
            with self.subTest(installed=installed):
                if os.path.exists(self.log):
                    os.remove(self.log)
                result, calls = self.run_script(["./scripts/run.sh"], installed)
                # The fake cmake ends run.sh (exit 7) right after the install.
                self.assertEqual(result.returncode, 7, result.stdout)
                packages = self.installs(calls)
                for needed in ("qtbase5-dev", "libopus-dev", "cmake", "qttranslations5-l10n"):
                    self.assertIn(needed, packages)
                peers = [p for p in packages if p.startswith(PEERS)]
                self.assertEqual(peers, [], result.stdout)
                self.assertEqual([c for c in calls if c[0] == "removed"], [])
                real = [c for c in calls if "install" in c and "-s" not in c]
                self.assertTrue(all("--no-remove" in c for c in real), real)
                # Configured (when it is not yet) and built with the app preset.
                with open(self.cmake_log) as f:
                    calls_of_cmake = f.read().splitlines()
                self.assertTrue(calls_of_cmake, result.stdout)
                self.assertTrue(all("--preset app" in l for l in calls_of_cmake), calls_of_cmake)

    def test_app_preset_is_optimised_without_checks_or_tests(self):
        # What run.sh builds: without the tests (whose libraries are not installed), optimised,
        # with NDEBUG (Qt adds QT_NO_DEBUG to every configuration but Debug), by the dev build's
        # compiler.
        with open(os.path.join(ROOT, "CMakePresets.json")) as f:
            presets = {p["name"]: p for p in json.load(f)["configurePresets"]}
        app, dev = presets["app"]["cacheVariables"], presets["dev"]["cacheVariables"]
        self.assertEqual(app["BUILD_TESTING"], "OFF")
        build_type = app["CMAKE_BUILD_TYPE"]
        self.assertIn(build_type, ("Release", "RelWithDebInfo"))
        flags = app.get(f"CMAKE_CXX_FLAGS_{build_type.upper()}", "-O2 -DNDEBUG").split()
        self.assertIn("-DNDEBUG", flags)
        self.assertTrue(any(f in ("-O2", "-O3") for f in flags), flags)
        self.assertEqual(app["CMAKE_CXX_COMPILER"], dev["CMAKE_CXX_COMPILER"])

    def test_full_install_adds_the_test_set_and_starts_no_service(self):
        result, calls = self.run_script(["./scripts/install-deps.sh"])
        self.assertEqual(result.returncode, 0, result.stdout)
        packages = self.installs(calls)
        for needed in ("qtbase5-dev", "kamailio", "pure-ftpd", "libgtest-dev", "xvfb"):
            self.assertIn(needed, packages)
        # While apt-get installs, policy-rc.d forbids starting services; it is gone afterwards.
        policies = [c[1] for c in calls if c[0] == "policy-rc.d"]
        self.assertEqual(len(policies), 1, calls)
        self.assertTrue(policies[0].rstrip().endswith("exit 101"), policies[0])
        self.assertFalse(os.path.exists(self.policy))

    def test_a_policy_the_machine_has_is_kept(self):
        with open(self.policy, "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        result, calls = self.run_script(["./scripts/install-deps.sh", "--runtime"])
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual([c[1] for c in calls if c[0] == "policy-rc.d"], ["#!/bin/sh\nexit 0\n"])
        with open(self.policy) as f:
            self.assertEqual(f.read(), "#!/bin/sh\nexit 0\n")

    def test_install_that_would_remove_a_package_is_refused_naming_both(self):
        result, calls = self.run_script(["./scripts/install-deps.sh"], ("vsftpd",))
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(self.installs(calls), [])
        self.assertEqual([c for c in calls if c[0] == "removed"], [])
        self.assertIn("would remove the installed package(s): vsftpd", result.stdout)
        self.assertIn("pure-ftpd conflicts with: vsftpd", result.stdout)

    def test_nothing_to_do_when_everything_is_installed(self):
        import re
        with open(os.path.join(ROOT, "scripts", "install-deps.sh")) as f:
            text = f.read()
        names = set()
        for array in re.findall(r"^[A-Z_]+_SET=\(\n(.*?)^\)", text, re.S | re.M):
            names.update(array.split())
        result, calls = self.run_script(["./scripts/install-deps.sh"], sorted(names))
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(calls, [])


if __name__ == "__main__":
    unittest.main()
