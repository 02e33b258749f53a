"""What the bridge's tests run: a real broker (Debian's mosquitto) on a free
loopback port with a configuration of its own, simulated supplies on
pseudo-terminals reached through stable link paths (so that a stopped supply
can come back on the same port), the bridge with COM1..COM10 mapped to them
and nothing else, and a subscriber written by others (paho-mqtt).

Environment (set by the build's test definition): LN4300_SIM, LN4300_MQTT.
"""

import getpass
import json
import os
import shutil
import signal
import socket
import ssl
import subprocess
import threading
import time

import paho.mqtt.client as paho

SIM = os.environ["LN4300_SIM"]
BRIDGE = os.environ["LN4300_MQTT"]
MOSQUITTO = shutil.which("mosquitto") or "/usr/sbin/mosquitto"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_until(condition, timeout, step=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return condition()


class Broker:
    """mosquitto on 127.0.0.1, never the default port; `port` to come back on
    the port of a broker stopped before; `settings`, lines of its configuration."""

    def __init__(self, folder, port=None, settings=("allow_anonymous true",)):
        self.port = port or free_port()
        self.config = os.path.join(folder, "broker-%d.conf" % self.port)
        with open(self.config, "w") as file:
            file.write("listener %d 127.0.0.1\npersistence false\n" % self.port)
            # Started as root, mosquitto would become another user, who may not
            # read the test's private folder.
            file.write("user %s\n" % getpass.getuser())
            file.writelines(line + "\n" for line in settings)
        self.process = subprocess.Popen([MOSQUITTO, "-c", self.config],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        text=True)

        def accepts():
            if self.process.poll() is not None:
                raise RuntimeError("mosquitto ended: " + self.process.stderr.read())
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                return True
            except OSError:
                return False

        if not wait_until(accepts, 10):
            self.stop()
            raise RuntimeError("mosquitto does not accept connections on %d" % self.port)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self.process.stderr.close()


class Simulator:
    """ln4300-sim serving `link` (a symbolic link to its pseudo-terminal)."""

    def __init__(self, link, *options):
        self.link = link
        self.options = options
        self.start()

    def start(self):
        self.process = subprocess.Popen([SIM, "--no-log", "--link", self.link, *self.options],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        if not self.process.stdout.readline().strip():
            raise RuntimeError("the simulator did not start")
        self.replies = []
        self.reader = threading.Thread(target=self._drain, args=(self.process, self.replies),
                                       daemon=True)
        self.reader.start()

    @staticmethod
    def _drain(process, replies):
        for line in process.stdout:
            replies.append(line.strip())

    def ask(self, command):
        """A console command's answer line."""
        seen = len(self.replies)
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        if not wait_until(lambda: len(self.replies) > seen, 10):
            raise RuntimeError("the simulator did not answer %r" % command)
        return self.replies[seen]

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.terminate()
            self.process.wait(timeout=10)
        self.reader.join(timeout=5)
        self.process.stdout.close()


class Subscriber:
    """paho-mqtt subscribed to `topics`; keeps every message with the moment it
    arrived (time.time(), the clock the bridge stamps readings with)."""

    def __init__(self, port, topics, login=None, cafile=None):
        self.messages = []
        self.lock = threading.Lock()
        self.client = paho.Client(client_id="ln4300-test-%d" % os.getpid(), clean_session=True)
        if login:
            self.client.username_pw_set(*login)
        if cafile:
            self.client.tls_set(ca_certs=cafile, tls_version=ssl.PROTOCOL_TLS_CLIENT)
        self.client.on_message = self._on_message
        self.client.on_connect = lambda client, data, flags, code: client.subscribe(topics, 1)
        self.client.connect("127.0.0.1", port)
        self.client.loop_start()

    def _on_message(self, client, data, message):
        with self.lock:
            self.messages.append((time.time(), message.topic, message.payload.decode(),
                                  message.retain))

    def since(self, index=0):
        with self.lock:
            return list(self.messages[index:])

    def mark(self):
        with self.lock:
            return len(self.messages)

    def wait_for(self, topic, match=lambda payload: True, since=0, timeout=20):
        """The first message on `topic` from index `since` whose payload passes `match`."""

        def found():
            for when, name, payload, retained in self.since(since):
                if name == topic and match(payload):
                    return payload
            return None

        payload = wait_until(found, timeout)
        if payload is None:
            raise AssertionError("nothing on %s matched within %s s; seen: %s" % (
                topic, timeout, [m[1:3] for m in self.since(since)][-12:]))
        return payload

    def wait_for_json(self, topic, match=lambda message: True, since=0, timeout=20):
        return json.loads(self.wait_for(topic, lambda p: match(json.loads(p)), since, timeout))

    def publish(self, topic, payload):
        self.client.publish(topic, payload, qos=1).wait_for_publish()

    def close(self):
        self.client.loop_stop()
        self.client.disconnect()


class Bridge:
    """ln4300-mqtt with COMn mapped to devices[n] and every other port hidden;
    `log` collects its standard error."""

    def __init__(self, broker_port, devices, *options, station="bench7"):
        env = dict(os.environ)
        for port in range(1, 11):
            env["SUPPLYLINK_COM%d" % port] = devices.get(port, "")
        self.process = subprocess.Popen(
            [BRIDGE, "--broker", "127.0.0.1:%d" % broker_port, "--station", station, *options],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.log = []
        self.reader = threading.Thread(target=self._drain, daemon=True)
        self.reader.start()

    def _drain(self):
        for line in self.process.stderr:
            self.log.append(line.rstrip("\n"))

    def stop(self, signal_number=signal.SIGTERM):
        """Ends the bridge with `signal_number`; returns its exit status."""
        if self.process.poll() is None:
            self.process.send_signal(signal_number)
        try:
            return self.process.wait(timeout=15)
        finally:
            self.reader.join(timeout=5)
            self.process.stderr.close()


def make_tls_files(folder):
    """A certificate authority and a server certificate for 127.0.0.1 signed by
    it; returns the paths (ca, certificate, key)."""
    ca, ca_key = os.path.join(folder, "ca.pem"), os.path.join(folder, "ca.key")
    cert, key = os.path.join(folder, "server.pem"), os.path.join(folder, "server.key")
    request, extensions = os.path.join(folder, "server.csr"), os.path.join(folder, "san.ext")
    with open(extensions, "w") as file:
        file.write("subjectAltName=IP:127.0.0.1\n")
    quiet = dict(check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                    ca_key, "-out", ca, "-subj", "/CN=ln4300 test CA", "-days", "2"], **quiet)
    subprocess.run(["openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
                    request, "-subj", "/CN=127.0.0.1"], **quiet)
    subprocess.run(["openssl", "x509", "-req", "-in", request, "-CA", ca, "-CAkey", ca_key,
                    "-CAcreateserial", "-out", cert, "-days", "2", "-extfile", extensions],
                   **quiet)
    return ca, cert, key
