# What both throwaway scripts make alike, sourced by them: the files they hand to the
# postgres user when run as root, and the TLS certificates of their servers.

give_owner() {
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$@"; fi
}

# A CA, and a server certificate it signs for the loopback names the tests use.
make_certificates() {
  local tls=$1
  mkdir -m 700 "$tls"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 30 \
    -subj "/CN=Quorvane test CA" -keyout "$tls/ca.key" -out "$tls/ca.crt" 2>/dev/null
  openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -subj "/CN=localhost" -keyout "$tls/server.key" -out "$tls/server.csr" 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >"$tls/server.ext"
  openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.crt" -CAkey "$tls/ca.key" -CAcreateserial \
    -days 30 -extfile "$tls/server.ext" -out "$tls/server.crt" 2>/dev/null
  rm -f "$tls/ca.key" "$tls/server.csr" "$tls/server.ext" "$tls/ca.srl"
  chmod 600 "$tls/server.key"
  chmod 644 "$tls/ca.crt" "$tls/server.crt"
  chmod 711 "$tls"
  give_owner "$tls/server.key" "$tls/server.crt"
}
