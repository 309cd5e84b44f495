# Times Ruby premailer (with Nokogiri) in-process for the side-by-side benchmark. It reads
# requests from standard input and answers each on standard output, so that Ruby's start-up and
# the loading of the gems are never timed (the protocol is described in bench/README.md).
require 'json'
require 'premailer'

def inline(document)
  Premailer.new(document, with_html_string: true, adapter: :nokogiri,
                          warn_level: Premailer::Warnings::NONE).to_inline_css
end

def now_ms
  Process.clock_gettime(Process::CLOCK_MONOTONIC, :float_millisecond)
end

def round(documents)
  start = now_ms
  documents.each { |document| inline(document) }
  now_ms - start
end

# The same schedule as the JavaScript worker: a warm-up round that counts only when the cap
# leaves no room for more, then rounds until both the minimum count and the time budget are
# reached, never starting a round that would overrun the cap.
def measure(documents, request)
  started = now_ms
  first = round(documents)
  return [[first], true] if first * request['minRounds'] > request['capMs']

  rounds = []
  last = first
  while rounds.length < request['maxRounds'] &&
        (rounds.length < request['minRounds'] || now_ms - started < request['budgetMs']) &&
        now_ms - started + last <= request['capMs']
    last = round(documents)
    rounds << last
  end
  rounds.empty? ? [[first], true] : [rounds, false]
end

# Collects what reading the request left, resets this process's peak resident size and returns
# its resident size in KiB, so that the peak measured from here is premailer's alone (nil where
# /proc does not allow it).
def start_memory
  GC.start
  File.write('/proc/self/clear_refs', '5')
  File.read('/proc/self/status')[/^VmRSS:\s+(\d+) kB/, 1]&.to_i
rescue SystemCallError
  nil
end

$stdout.sync = true
$stdin.binmode
puts '{"ready":true}'
while (header = $stdin.gets)
  request = JSON.parse(header)
  documents = request['lengths'].map { |length| $stdin.read(length).force_encoding('UTF-8') }
  reply = begin
    start_kib = start_memory
    rounds, warmup_counted = measure(documents, request)
    { roundsMs: rounds, documentsPerRound: documents.length, warmupCounted: warmup_counted,
      startKiB: start_kib }.compact
  rescue StandardError => e
    { error: "#{e.class}: #{e.message}" }
  end
  documents = nil
  GC.start
  puts JSON.generate(reply)
end
