// The reference Bluesky PDS and an in-memory PLC directory on 127.0.0.1, for
// the tests. The packages come from the folder scripts/setup-pds.sh fills.
//
//   node run-pds.js MODULES_FOLDER STATE_FILE
//
// The caller sets the PDS's own variables: PDS_DATA_DIRECTORY,
// PDS_BLOBSTORE_DISK_LOCATION, PDS_JWT_SECRET, PDS_ADMIN_PASSWORD (the
// LOG_* ones too, if it wants a log). Once both listen, STATE_FILE gets
// {"pds_port", "plc_port", "service_did", "pid"}. SIGTERM, SIGINT or the
// end of standard input (the caller is gone) stops both.
'use strict'

const crypto = require('node:crypto')
const fs = require('node:fs')
const http = require('node:http')
const net = require('node:net')
const path = require('node:path')
const { createRequire } = require('node:module')

const LOOPBACK = '127.0.0.1'

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer()
    probe.once('error', reject)
    probe.listen(0, LOOPBACK, () => {
      const { port } = probe.address()
      probe.close(() => resolve(port))
    })
  })
}

// Both servers call app.listen(port), which listens on every interface;
// these stay on loopback.
function listenOnLoopback(app) {
  app.listen = function (port) {
    return http.createServer(this).listen(port, LOOPBACK)
  }
}

// The PDS signs PLC operations with a secp256k1 key it is given as hex.
function newRotationKeyHex() {
  const { privateKey } = crypto.generateKeyPairSync('ec', { namedCurve: 'secp256k1' })
  return Buffer.from(privateKey.export({ format: 'jwk' }).d, 'base64url').toString('hex')
}

function writeState(file, state) {
  const temporary = file + '.tmp'
  fs.writeFileSync(temporary, JSON.stringify(state), { mode: 0o600 })
  fs.renameSync(temporary, file)
}

async function main() {
  const [modules, stateFile] = process.argv.slice(2)
  if (!modules || !stateFile) {
    console.error('usage: node run-pds.js MODULES_FOLDER STATE_FILE')
    process.exit(2)
  }
  const load = createRequire(path.join(path.resolve(modules), 'package.json'))
  const plc = load('@did-plc/server')
  const pds = load('@atproto/pds')

  const plcServer = plc.PlcServer.create({ db: plc.Database.mock(), port: 0 })
  listenOnLoopback(plcServer.app)
  const plcPort = (await plcServer.start()).address().port

  const pdsPort = await freePort()
  Object.assign(process.env, {
    PDS_HOSTNAME: 'localhost',
    PDS_PORT: String(pdsPort),
    PDS_DEV_MODE: 'true',
    PDS_DID_PLC_URL: `http://${LOOPBACK}:${plcPort}`,
    PDS_SERVICE_HANDLE_DOMAINS: '.test',
    PDS_INVITE_REQUIRED: 'false',
    PDS_RATE_LIMITS_ENABLED: 'true',
    PDS_PLC_ROTATION_KEY_K256_PRIVATE_KEY_HEX: newRotationKeyHex(),
  })
  const env = pds.readEnv()
  fs.mkdirSync(env.dataDirectory, { recursive: true })
  const server = await pds.PDS.create(pds.envToCfg(env), pds.envToSecrets(env))
  listenOnLoopback(server.app)
  await server.start()

  let stopping = false
  const stop = async () => {
    if (stopping) return
    stopping = true
    await Promise.allSettled([server.destroy(), plcServer.destroy()])
    process.exit(0)
  }
  process.on('SIGTERM', stop)
  process.on('SIGINT', stop)
  process.stdin.on('end', stop)
  process.stdin.resume()

  writeState(stateFile, {
    pds_port: pdsPort,
    plc_port: plcPort,
    service_did: server.ctx.cfg.service.did,
    pid: process.pid,
  })
}

main().catch((err) => {
  console.error(err)
  process.exit(1)
})
