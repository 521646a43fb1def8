"""The Windows packages: the portable zip holds what zentrel.exe needs, and the
NSIS installer installs silently into the Wine prefix, for the user alone or
for all users; the installed zentrel.exe answers and keeps its files in the
user's folders; the uninstaller removes the program and leaves the user's
settings unless asked to remove them."""

import glob
import os
import subprocess
import unittest
import zipfile

from winerig import PACKAGES, WINE64, run_windows, wait_until, wine_environment

UNINSTALL_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\Zentrel"
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"


def package(pattern):
    found = glob.glob(os.path.join(PACKAGES, pattern))
    if len(found) != 1:
        raise RuntimeError("no single %s in %s: %s" % (pattern, PACKAGES, found))
    return found[0]


def windows_variable(name):
    """A folder the Wine prefix's Windows names (%APPDATA%, ...), as a Linux path."""
    value = run_windows("cmd", "/c", "echo %" + name + "%").stdout.strip()
    return unix_path(value)


def unix_path(windows):
    return run_windows("winepath", "-u", windows).stdout.strip()


def reg(*args):
    return subprocess.run([WINE64, "reg", *args], env=wine_environment(), capture_output=True,
                          text=True, timeout=60)


def has_value(key, name):
    return reg("query", key, "/v", name).returncode == 0


class PortableZip(unittest.TestCase):
    def test_holds_the_programs_their_dlls_and_the_portable_mark(self):
        with zipfile.ZipFile(package("zentrel-*-windows-x64.zip")) as archive:
            names = set(archive.namelist())
        for name in ("zentrel.exe", "zentrel-cli.exe", "vorlane-sim.exe", "Qt6Core.dll",
                     "Qt6Gui.dll", "Qt6Widgets.dll", "Qt6Network.dll", "platforms/qwindows.dll",
                     "tls/qschannelbackend.dll", "styles/qwindowsvistastyle.dll",
                     "libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll",
                     "README.md", "LICENSES/Qt.txt", "LICENSES/LGPL-3.txt", "portable"):
            self.assertIn("Zentrel/" + name, names)
        self.assertFalse(any("ssl" in n.lower() or "crypto" in n.lower() for n in names), names)


class Installer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.setup = package("zentrel-*-setup.exe")
        cls.appdata = windows_variable("APPDATA")
        cls.local = windows_variable("LOCALAPPDATA")
        cls.program_files = windows_variable("ProgramFiles")

    def install(self, *options):
        done = run_windows(self.setup, "/S", *options, timeout=300)
        self.assertEqual(done.returncode, 0, done.stderr)

    def uninstall(self, folder, *options):
        """The uninstaller copies itself away and returns at once; done when the folder goes."""
        run_windows(os.path.join(folder, "Uninstall.exe"), "/S", *options, timeout=300)
        self.assertTrue(wait_until(lambda: not os.path.exists(folder), 120, step=0.5),
                        "left behind: %s" % (os.listdir(folder) if os.path.exists(folder) else ""))

    def user_settings(self):
        folder = os.path.join(self.appdata, "Zentrel")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "Zentrel.ini")
        with open(path, "w", newline="\r\n") as ini:
            ini.write("[MainForm]\nLeft=200\n")
        return path

    def test_for_the_user_alone_then_removed_keeping_the_settings(self):
        folder = os.path.join(self.local, "Programs", "Zentrel")
        self.install()
        self.addCleanup(lambda: os.path.exists(folder) and self.uninstall(folder, "/REMOVESETTINGS"))
        for name in ("zentrel.exe", "platforms/qwindows.dll", "tls/qschannelbackend.dll",
                     "Uninstall.exe"):
            self.assertTrue(os.path.exists(os.path.join(folder, name)), name)
        self.assertFalse(os.path.exists(os.path.join(folder, "portable")))
        shortcut = os.path.join(self.appdata, "Microsoft", "Windows", "Start Menu", "Programs",
                                "Zentrel.lnk")
        self.assertTrue(os.path.exists(shortcut))
        entry = reg("query", "HKCU\\" + UNINSTALL_KEY)
        self.assertIn("DisplayVersion", entry.stdout)
        self.assertIn("1.0", entry.stdout)

        program = os.path.join(folder, "zentrel.exe")
        done = run_windows(program, "--version")
        self.assertEqual((done.returncode, done.stdout), (0, "zentrel 1.0\n"))
        # An installed copy keeps its files in the user's folders.
        done = run_windows(program, "--help")
        self.assertIn("Files (in your folders", done.stdout)
        self.assertIn("AppData\\Roaming\\Zentrel\\Zentrel.ini", done.stdout)
        self.assertIn("logs      C:\\users\\", done.stdout)
        self.assertIn("AppData\\Local\\Zentrel\\UpImages", done.stdout)

        settings = self.user_settings()
        self.assertEqual(reg("add", RUN_KEY, "/v", "Zentrel", "/d", '"%s"' % program, "/f")
                         .returncode, 0)
        self.uninstall(folder)
        self.assertFalse(os.path.exists(shortcut))
        self.assertNotEqual(reg("query", "HKCU\\" + UNINSTALL_KEY).returncode, 0)
        self.assertFalse(has_value(RUN_KEY, "Zentrel"))  # the start at login went with it
        self.assertTrue(os.path.exists(settings))

    def test_for_all_users_then_removed_with_the_settings(self):
        folder = os.path.join(self.program_files, "Zentrel")
        self.install("/AllUsers")
        self.addCleanup(lambda: os.path.exists(folder) and self.uninstall(folder, "/REMOVESETTINGS"))
        self.assertTrue(os.path.exists(os.path.join(folder, "zentrel.exe")))
        self.assertEqual(reg("query", "HKLM\\" + UNINSTALL_KEY).returncode, 0)
        done = run_windows(os.path.join(folder, "zentrel.exe"), "--help")
        self.assertIn("AppData\\Roaming\\Zentrel\\Zentrel.ini", done.stdout)

        settings = self.user_settings()
        self.uninstall(folder, "/REMOVESETTINGS")
        self.assertNotEqual(reg("query", "HKLM\\" + UNINSTALL_KEY).returncode, 0)
        self.assertFalse(os.path.exists(settings))


if __name__ == "__main__":
    unittest.main()
